// The push command from its options to the last line it prints.
#include "client/push_command.h"

#include "client/commands.h"
#include "client/environment_annotation.h"
#include "client/options.h"
#include "client/process_identity.h"
#include "client/push_summary.h"
#include "client/result_entries.h"
#include "client/server.h"
#include "client/space_session.h"
#include "config/config.h"
#include "config/config_file.h"
#include "report/suite.h"
#include "system/error.h"
#include "xml/reporter_writer.h"
#include "xml/xml_context.h"

#include <boost/filesystem/operations.hpp>
#include <boost/iostreams/stream.hpp>
#include <boost/iostreams/tee.hpp>

#include <ctime>
#include <iostream>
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
    // A pointer, so no destructor runs for the vector at exit; a plain static object would free
    // the reports after all.
    static auto* const kept = new std::vector<std::unique_ptr<reporter::Suite>>();
    kept->push_back(std::move(report));
}

// The empty mode is not accepted: callers must put in a default first.
bool isUploadMode(const std::string& mode) {
    return mode == "full" || mode == "start" || mode == "add" || mode == "finish";
}

bool samePath(const fs::path& a, const fs::path& b) {
    boost::system::error_code error;
    // Finds the same file behind links or different spellings, but needs existing files. For a
    // target not yet written it gives false, and the normalized absolute paths decide.
    if (fs::equivalent(a, b, error)) return true;
    return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
}

// The push goes to the space the configuration holds for the current CI build.
bool isConfiguredCiSpace(const SpaceSession& connection) {
    const Config& config = *connection.configuration;
    // The configured domain goes through `Url` too, so that both hosts are compared in the same
    // parsed form.
    return config.has("ci.build") && connection.url.host == Url(config.get("domain"), "").host &&
           connection.project() == config.get("project") && connection.space() == config.get("space");
}

// The aggregation log, copied to standard output as it is written when asked to.
class AggregationLog {
public:
    // Without verbose the entries write straight to `text_` and bypass the tee. The members must
    // stay declared in this order, as `tee_` refers to `text_` and `copy_` is built from `tee_`.
    explicit AggregationLog(bool verbose) : tee_(text_, std::cout), copy_(tee_) {
        stream_ = verbose ? static_cast<std::ostream*>(&copy_) : &text_;
    }
    std::ostream& stream() { return *stream_; }
    std::string text() {
        // `copy_` buffers what it is given; without the flush the end of a verbose log would be
        // missing from the text.
        copy_.flush();
        return text_.str();
    }

private:
    std::ostringstream text_;
    boost::iostreams::tee_device<std::ostream, std::ostream> tee_;
    boost::iostreams::stream<boost::iostreams::tee_device<std::ostream, std::ostream>> copy_;
    std::ostream* stream_;
};

// The result set an add or finish updates: by name, else the space's latest one.
std::string resultSetToUpdate(SpaceSession& connection, const std::string& spaceId, const std::string& name) {
    // The latest id comes from the space data the connection already holds, without another
    // request.
    if (name.empty()) {
        std::string latest = jsonField(connection.spaceJson, "latest_result_set_id");
        if (latest.empty()) throw ErrorBase("Unable to find a result set to update: the space has none yet.");
        return latest;
    }
    try {
        std::string id = resultSetIdByName(*connection.server, spaceId, name);
        if (!id.empty()) return id;
        // Thrown inside the `try` on purpose of reaching the handler below, so this message too
        // gets the result set's name in front.
        throw ErrorBase("Invalid server response - empty Result Set ID returned.");
    } catch (const ErrorBase& error) {
        // The name is passed as an argument and not as part of the format, so a '%' in it does no
        // harm.
        throw ErrorBase("Unable to find \"%s\" result set to update. %s", name.c_str(), error.message().text().c_str());
    }
}

}  // namespace

bool addCoverageLinks(const std::vector<std::string>& links, reporter::Suite& suite) {
    for (const std::string& link : links) {
        if (const auto value = coverageLinkValue(link, ".")) {
            // There is one key for all links, so the last valid one wins.
            suite.custom_data["link_coverage"] = *value;
            continue;
        }
        // The link may hold an access token, and the text goes both to the console and into the
        // report.
        const std::string shown = maskLinkToken(link);
        std::cout << "Error: invalid '" << shown << "' link type specified!" << std::endl;
        reportIssue("Invalid '" + shown + "' link type specified!", suite, "error");
    }
    // True for invalid links as well: their issues are in the suite, so the caller must still
    // write the report.
    return !links.empty();
}

void uploadResult(SpaceSession& connection, const std::string& filePath, const std::string& name,
                  const std::string& mode, const std::string& description, const ResultSetFacts& facts) {
    const Url& url = connection.url;
    // A file: URL needs no server: the report is copied to the target, and the name, mode and
    // facts are not used.
    if (connection.isFile()) {
        const fs::path target = url.localPath();
        if (!filePath.empty()) {
            const fs::path source = fs::absolute(filePath).lexically_normal();
            // The report may already be at its target, and a file must not be copied over itself.
            if (!samePath(source, target)) fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        }
        std::cout << "  " << target.string() << std::endl;
        return;
    }
    if (!isUploadMode(mode)) throw std::runtime_error("Unknown upload mode.");

    const std::clock_t started = std::clock();
    std::cout << "Uploading to Vorlandix (" << url.base(false) << "/projects/" << connection.project()
              << "/spaces/" << connection.space() << ")..." << std::endl;

    // "nightly/unit/fast" gives the result set "nightly" and the path "/unit/fast". Without a
    // slash the whole text is the name; with a leading one the name is empty, which for an add or
    // finish means the latest result set.
    const std::size_t slash = name.find('/');
    const std::string resultSetName = name.substr(0, slash);
    ResultSetData data;
    if (slash != std::string::npos) data.path = name.substr(slash);
    const std::string spaceId = jsonField(connection.spaceJson, "id");
    Server& server = *connection.server;

    // An add or finish knows the result set it updates before anything is uploaded.
    std::string resultSetId;
    const bool update = mode == "add" || mode == "finish";
    if (update) resultSetId = resultSetToUpdate(connection, spaceId, resultSetName);

    // Uploaded before the result set is touched, because the request below carries the file's id.
    // Without a file the id stays unset.
    if (!filePath.empty()) data.fileId = server.uploadFile(filePath);
    // The last argument is true for the modes that leave a complete result set, "finish" here and
    // "full" below.
    if (update)
        server.updateResultSet(spaceId, resultSetId, description, facts, data, mode == "finish");
    else
        resultSetId = server.createResultSet(spaceId, resultSetName, description, facts, data, mode == "full");

    if (connection.flag("metrics"))
        std::cout << "Metric: Total uploading time : " << processorMilliseconds(started) << " msec" << std::endl;
    std::cout << "  " << url.base(false) << "/spaces/" << spaceId << "/result_sets/" << resultSetId << std::endl;
}

// `std::clock` counts processor time, so time spent waiting hardly shows. With 1,000,000 ticks a
// second, 1,500,000 ticks give 1500 msec.
double processorMilliseconds(std::clock_t since) {
    return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC * 1000;
}

void pushCommand(Config& config, const std::string& urlText, const boost::program_options::variables_map& options,
                 const std::vector<std::string>& entries) {
    SpaceSession connection(config, urlText, options);
    pushCommand(connection, entries);
}

void pushCommand(SpaceSession& connection, const std::vector<std::string>& entries) {
    const Config& config = *connection.configuration;
    std::string mode = connection.url.query;
    // Checked before any work is done. An empty mode passes, since its default depends on the CI
    // check further down.
    if (!mode.empty() && !isUploadMode(mode))
        throw std::runtime_error("Invalid URL specified - unknown 'how' value. See 'vorlandix help push'.");
    std::string name = connection.url.fragment;

    std::string repo = connection.text("repo");
    const std::vector<std::string> links = connection.texts("link");
    ResultSetFacts facts;
    facts.buildUrl = connection.text("build-url");
    facts.buildStatus = connection.text("build-status");
    // A bad status or bad build times cost only that fact: the push warns and goes on without it.
    if (!facts.buildStatus.empty() && !isBuildStatus(facts.buildStatus)) {
        std::cout << "Warning: Invalid 'build-status' specified. See 'vorlandix help push'." << std::endl;
        facts.buildStatus.clear();
    }
    if (connection.options->count("build-times")) {
        if (const auto times = parseBuildTimes(connection.text("build-times"))) {
            facts.buildStart = times->first;
            facts.buildEnd = times->second;
        } else {
            std::cout << "Warning: Invalid 'build-times' specified. See 'vorlandix help push'." << std::endl;
        }
    }
    std::string description = connection.text("message");

    // Must come before the general default below, which would otherwise hide that no mode was
    // given.
    if (isConfiguredCiSpace(connection)) {
        if (mode.empty()) mode = "add";
        if (mode == "start") {
            if (repo.empty()) repo = "git";
            if (facts.buildUrl.empty()) facts.buildUrl = config.get("ci.url");
        }
        // For build 42 an empty name becomes "build.42" and "/unit" becomes "build.42/unit"; a
        // name of the user's own, such as "nightly", stays.
        if (name.empty() || name.front() == '/') name = "build." + config.get("ci.build") + name;
    }
    if (mode.empty()) mode = "full";

    const bool dry = connection.flag("dry");
    const bool verbose = connection.flag("verbose");
    auto report = std::make_unique<reporter::Suite>("report");
    reporter::Suite& root = *report;
    // Refers to an annotation inside `root`, so it is usable only as long as the annotation stays
    // there.
    reporter::Annotation& environment = environmentAnnotation(root);
    environment.comments.add("Client version")->description = kClientVersion;

    const std::clock_t aggregationStarted = std::clock();
    // Repository statistics are gathered by a later part of the client; until then none are.
    const bool gatheredStatistics = false;
    const bool linked = addCoverageLinks(links, root);

    // Nothing to aggregate: the result set is made or updated without data. A file: URL still
    // gets its report, so the file always shows the push.
    if (!gatheredStatistics && !linked && entries.empty() && !connection.isFile()) {
        // The empty path tells `uploadResult` that there is no file to send.
        if (!dry) uploadResult(connection, "", name, mode, description, facts);
        return;
    }

    PushSummary summary;
    if (!entries.empty()) {
        std::cout << "Aggregating content..." << std::endl;
        AggregationLog log(verbose);
        const std::string basePath = config.get("ci.dir");
        for (const std::string& entry : entries) {
            processResultEntry(basePath, entry, root, log.stream());
            summary.addEntry(entry);
        }
        // Runs once all entries are in, so that the issues of each one are covered.
        root.summarizeIssues();
        // The log ends with this block, so its text has to be taken here.
        environment.setContent(log.text(), "text/plain");
    }
    environment.description = summary.finish(mode, name, repo, links, facts);

    const std::string temporary = temporaryFolder();
    if (!verbose && connection.isFile()) {
        boost::system::error_code error;
        // A report written next to the temporary files goes without its environment annotation
        // unless verbose is set. `environment` must not be used after this. If the folders cannot
        // be compared, the annotation stays.
        if (fs::equivalent(fs::path(connection.url.localPath()).parent_path(), temporary, error))
            root.annotations.removeObject(&environment);
    }

    // The process id keeps clients running at the same time from writing over each other's report.
    const std::string reportFile = (fs::path(temporary) / ("vorlandix.result-" + processIdString() + ".xml")).string();
    {
        // The inner block ends the context before the file is uploaded or copied.
        XmlContext context(reportFile, "", "");
        writeReporterXml(context, root, kProductVersion);
    }
    if (connection.flag("metrics"))
        std::cout << "Metric: Total aggregation time : " << processorMilliseconds(aggregationStarted) << " msec"
                  << std::endl;
    // Moves only the ownership; the suite itself stays where it is.
    keepUntilExit(std::move(report));

    // A dry run leaves the report on disk and prints its path, so that it can be inspected.
    if (dry) {
        std::cout << "  " << reportFile << std::endl;
        return;
    }
    try {
        uploadResult(connection, reportFile, name, mode, description, facts);
    } catch (...) {
        // The file is not removed on failure, so the aggregated result is not lost; the error then
        // goes on to the caller.
        std::cout << "The report stays in " << reportFile << std::endl;
        throw;
    }
    // A file: URL may name the report file itself.
    if (!connection.isFile() || !samePath(reportFile, connection.url.localPath())) fs::remove(reportFile);
}

}  // namespace zol
