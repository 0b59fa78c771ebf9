// The push from its request to the last line it prints.
#include "push/push.h"

#include "config/config.h"
#include "config/config_file.h"
#include "credentials/run_secrets.h"
#include "files/output_file.h"
#include "files/process_identity.h"
#include "process/ordered_work.h"
#include "push/push_summary.h"
#include "push/result_entries.h"
#include "repo/repo_stats.h"
#include "report/content_compression.h"
#include "report/environment_annotation.h"
#include "report/suite.h"
#include "server/space_session.h"
#include "server/upload.h"
#include "system/error.h"
#include "system/product.h"
#include "xml/reporter_writer.h"

#include <boost/filesystem/operations.hpp>
#include <boost/iostreams/stream.hpp>
#include <boost/iostreams/tee.hpp>

#include <ctime>
#include <sstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fs = boost::filesystem;

namespace zol {
namespace {

// The written report is never freed: the millions of objects of a large report took a tenth of
// the run to free one by one just before the process ends, which takes the memory back at once.
// Held from a global so leak checkers see it as reachable.
void keepUntilExit(std::unique_ptr<reporter::Suite> report) {
    static auto* const kept = new std::vector<std::unique_ptr<reporter::Suite>>();
    kept->push_back(std::move(report));
}

// The push goes to the space the configuration holds for the current CI build.
bool isConfiguredCiSpace(const SpaceSession& connection) {
    const Config& config = *connection.configuration;
    return config.has("ci.build") && connection.url.host == Url(config.get("domain"), "").host &&
           connection.project() == config.get("project") && connection.space() == config.get("space");
}

// The aggregation log, copied to the messages as it is written when asked to.
class AggregationLog {
public:
    AggregationLog(bool verbose, std::ostream& out) : tee_(text_, out), copy_(tee_) {
        stream_ = verbose ? static_cast<std::ostream*>(&copy_) : &text_;
    }
    std::ostream& stream() { return *stream_; }
    std::string text() {
        copy_.flush();
        return text_.str();
    }

private:
    std::ostringstream text_;
    boost::iostreams::tee_device<std::ostream, std::ostream> tee_;
    boost::iostreams::stream<boost::iostreams::tee_device<std::ostream, std::ostream>> copy_;
    std::ostream* stream_;
};

}  // namespace

bool addCoverageLinks(const std::vector<std::string>& links, reporter::Suite& suite, PushMessages& messages) {
    for (const std::string& link : links) {
        if (const auto value = coverageLinkValue(link, ".")) {
            suite.custom_data["link_coverage"] = *value;
            continue;
        }
        const std::string shown = maskLinkToken(link);
        messages.line("Error: invalid '" + shown + "' link type specified!");
        reportIssue("Invalid '" + shown + "' link type specified!", suite, "error");
    }
    return !links.empty();
}

void runPush(Config& config, const PushRequest& request, PushMessages& messages) {
    SpaceSession connection(config, request.url, request.dry, &messages);
    runPush(connection, request, messages);
}

void runPush(SpaceSession& connection, const PushRequest& request, PushMessages& messages) {
    const std::vector<std::string>& entries = request.entries;
    const Config& config = *connection.configuration;
    std::string mode = connection.url.query;
    if (!mode.empty() && !isUploadMode(mode))
        throw std::runtime_error("Invalid URL specified - unknown 'how' value. See 'vorlandix help push'.");
    std::string name = connection.url.fragment;

    std::string repo = request.repo;
    const std::vector<std::string>& links = request.links;
    ResultSetFacts facts;
    facts.buildUrl = request.buildUrl;
    facts.buildStatus = request.buildStatus;
    if (!facts.buildStatus.empty() && !isBuildStatus(facts.buildStatus)) {
        messages.line("Warning: Invalid 'build-status' specified. See 'vorlandix help push'.");
        facts.buildStatus.clear();
    }
    if (request.buildTimes) {
        if (const auto times = parseBuildTimes(*request.buildTimes)) {
            facts.buildStart = times->first;
            facts.buildEnd = times->second;
        } else {
            messages.line("Warning: Invalid 'build-times' specified. See 'vorlandix help push'.");
        }
    }
    std::string description = request.message;

    if (isConfiguredCiSpace(connection)) {
        if (mode.empty()) mode = "add";
        if (mode == "start") {
            if (repo.empty()) repo = "git";
            if (facts.buildUrl.empty()) facts.buildUrl = config.get("ci.url");
        }
        if (name.empty() || name.front() == '/') name = "build." + config.get("ci.build") + name;
    }
    if (mode.empty()) mode = "full";

    const bool dry = request.dry;
    const bool verbose = request.verbose;
    auto report = std::make_unique<reporter::Suite>("report");
    reporter::Suite& root = *report;
    reporter::Annotation& environment = environmentAnnotation(root);
    environment.comments.add("Client version")->description = kClientVersion;

    const std::clock_t aggregationStarted = std::clock();
    RepoStats stats;
    const Gathered gathered = gatherRepoStats(connection, repo, stats, root, messages);
    // A commit that is known names the result set also when the figures of its changes are not.
    if (gathered != Gathered::nothing) {
        facts.commitId = stats.commit;
        if (description.empty()) description = stats.message;
    }
    const bool gatheredStatistics = gathered == Gathered::changes;
    const bool linked = addCoverageLinks(links, root, messages);

    // Nothing to aggregate: the result set is made or updated without data. A file: URL still
    // gets its report, so the file always shows the push; a dry run writes none at all.
    if (!gatheredStatistics && !linked && entries.empty() && (dry || !connection.isFile())) {
        if (!dry) uploadResult(connection, "", name, mode, description, facts, request.metrics, messages);
        return;
    }

    // Contents are compressed beside the reading; the pool is gone again once the report is
    // written.
    auto compression = std::make_unique<reporter::ContentCompressionPool>(helperThreadsForThisMachine());
    PushSummary summary;
    if (!entries.empty()) {
        messages.line("Aggregating content...");
        AggregationLog log(verbose, messages.stream());
        ResultEntries reader(config.get("ci.dir"), root, log.stream(), messages);
        for (const std::string& entry : entries) {
            reader.process(entry);
            summary.addEntry(entry);
        }
        root.summarizeIssues();
        // The log quotes entries and file names: it is stored as the client's other texts are shown.
        environment.setContent(shownText(log.text()), "text/plain");
    }
    environment.description = summary.finish(mode, name, repo, links, facts);

    const std::string temporary = temporaryFolder();
    if (!verbose && connection.isFile()) {
        boost::system::error_code error;
        if (fs::equivalent(fs::path(connection.url.localPath()).parent_path(), temporary, error))
            root.annotations.removeObject(&environment);
    }

    // Named by the file actually made: another client may hold the name of our process id.
    OutputFile out = OutputFile::create((fs::path(temporary) / ("vorlandix.result-" + processIdString() + ".xml")).string());
    const std::string reportFile = out.name();
    writeReporterXml(out, root, kProductVersion);
    compression.reset();
    if (request.metrics)
        messages.stream() << "Metric: Total aggregation time : " << processorMilliseconds(aggregationStarted) << " msec"
                  << std::endl;
    keepUntilExit(std::move(report));

    if (dry) {
        messages.line("  " + reportFile);
        return;
    }
    try {
        uploadResult(connection, reportFile, name, mode, description, facts, request.metrics, messages);
    } catch (...) {
        messages.line("The report stays in " + reportFile);
        throw;
    }
    // A file: URL may name the report file itself.
    if (!connection.isFile() || !samePath(reportFile, connection.url.localPath())) out.file().remove();
}

}  // namespace zol
