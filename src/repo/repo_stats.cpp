// The --repo option of a push: which collector runs, the previous commit from the server, and
// the change log handed to the report through its temporary file.
#include "repo/repo_stats.h"

#include "config/config.h"
#include "config/config_file.h"
#include "files/output_file.h"
#include "files/process_identity.h"
#include "repo/git_log.h"
#include "repo/p4_log.h"
#include "repo/repo_tool.h"
#include "repo/repository_spec.h"
#include "repo/svn_log.h"
#include "report/environment_annotation.h"
#include "report/suite.h"
#include "server/server.h"
#include "server/space_session.h"
#include "system/error.h"

#include <boost/filesystem/operations.hpp>
#include <boost/scope_exit.hpp>

#include <algorithm>
#include <cctype>

namespace fs = boost::filesystem;

namespace zol {
namespace {

using Collector = Gathered (*)(const std::string& path, RepoStats& stats);

struct CollectorRow {
    const char* type;
    Collector collect;
};

const CollectorRow kCollectors[] = {
    {"git", gitChangeLog},
    {"svn", svnChangeLog},
    {"p4", p4ChangeLog},
};

// The commit of the space's active result set. A lookup that fails leaves it unknown; so does
// an answer that is not a commit id, which must never reach a tool's command line.
std::string previousCommit(SpaceSession& connection, Messages& messages) {
    if (!connection.server) return {};
    const std::string spaceId = jsonField(connection.spaceJson, "id");
    const std::string active = jsonField(connection.spaceJson, "active_result_set_id");
    if (active.empty()) return {};
    std::string commit;
    try {
        commit = resultSetCommitId(*connection.server, spaceId, active);
    } catch (const ErrorBase&) {
        return {};
    }
    if (commit.empty() || isHexCommitId(commit)) return commit;
    messages.line("Warning: The active result set's commit id is not hexadecimal; it is ignored.");
    return {};
}

// The change log goes to the report through a file of our own making.
void addCodeChange(const RepoStats& stats, reporter::Suite& report) {
    OutputFile file =
        OutputFile::create((fs::path(temporaryFolder()) / ("vorlandix.code-" + processIdString() + ".log")).string());
    // Gone again however the handing over ends.
    BOOST_SCOPE_EXIT_ALL(&file) { file.file().discard(); };
    file.write(stats.text);
    file.close();
    report.addCodeChangeSuite(file.name(), static_cast<std::uint64_t>(stats.commits), static_cast<std::uint64_t>(stats.files),
                              static_cast<std::uint64_t>(stats.insertions), static_cast<std::uint64_t>(stats.deletions));
}

}  // namespace

bool isCommitRepositoryType(const std::string& type) {
    const auto all = [&](int (*test)(int)) {
        return !type.empty() &&
               std::all_of(type.begin(), type.end(), [&](char c) { return test(static_cast<unsigned char>(c)) != 0; });
    };
    return all(isdigit) || ((type.size() == 7 || type.size() == 40) && all(isxdigit));
}

Gathered gatherRepoStats(SpaceSession& connection, const std::string& repository, RepoStats& stats,
                         reporter::Suite& report, Messages& messages) {
    if (repository.empty() || repository == "none") return Gathered::nothing;
    // A repository address may carry a user and password.
    const std::string shown = shownRepositoryWord(repository);
    messages.line("Gathering \"" + shown + "\" repo stats...");

    const RepositorySpec read = readRepositorySpec(repository);
    const std::string& type = read.type;
    const std::string& path = read.path;

    if (const std::string built = connection.configuration->get("ci.commit"); !built.empty()) {
        if (isHexCommitId(built)) stats.commit = built;
        else messages.line("Warning: The CI build's commit id is not hexadecimal; it is ignored.");
    }
    stats.previousCommit = previousCommit(connection, messages);

    const auto row = std::find_if(std::begin(kCollectors), std::end(kCollectors),
                                  [&](const CollectorRow& r) { return type == r.type; });
    if (row == std::end(kCollectors)) {
        if (!isCommitRepositoryType(type)) {
            messages.line("Error: invalid '" + shown + "' repo type specified!");
            reportIssue("Invalid '" + shown + "' repo type specified!", report, "error");
            return Gathered::nothing;
        }
        // The word names the commit and its message; no tool tells what changed.
        stats.commit = type;
        stats.message = path;
        return Gathered::commit;
    }
    // Every tool's failure is told here, in the tool's own words, and masked where it is shown.
    const Gathered gathered = row->collect(path, stats);
    if (gathered != Gathered::changes) {
        const std::string error = trimmedText(stats.text);
        messages.line("Error: failed gathering '" + shown + "' repo stats! " + error);
        reportIssue("Failed gathering '" + shown + "' repo stats! " + error, report, "error");
        return gathered;
    }
    addCodeChange(stats, report);
    return Gathered::changes;
}

}  // namespace zol
