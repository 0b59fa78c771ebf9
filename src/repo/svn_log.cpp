// svn: the built revision and its message, the verbose log since the previous revision and the
// files and lines its diff changes.
#include "repo/svn_log.h"

#include "repo/repo_tool.h"
#include "repo/repository_spec.h"
#include "repo/svn_diff.h"
#include "system/error.h"
#include "system/paths.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

namespace zol {
namespace {

// Every command runs non-interactive. A password goes to svn on its standard input, never on
// the command line where any user of the machine could read it, and is not cached on disk.
class Svn {
public:
    void useCredentials(const std::string& user, const std::string& password) {
        credentials_ = {"--username", user, "--password-from-stdin", "--no-auth-cache"};
        options_.input = password + "\n";
    }
    ToolOutput run(const std::string& subcommand, const std::vector<std::string>& arguments) const {
        std::vector<std::string> all = {subcommand, "--non-interactive"};
        all.insert(all.end(), credentials_.begin(), credentials_.end());
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runTool("svn", all, options_);
    }

private:
    std::vector<std::string> credentials_;
    ToolRunOptions options_;
};

// What no setting of the user's or the system's Subversion configuration may change about the
// diff that is counted: svn's own diff (never a configured diff command), its default unified
// format without options that ignore white space, and binary files left out.
const char* const kInternalDiff = "--internal-diff";
const char* const kUnifiedDiff = "--extensions=-u";
const char* const kConfigOption = "--config-option";
const char* const kTextFilesOnly = "config:miscellany:diff-ignore-content-type=no";

// The message of `svn log --incremental` for one revision: its text and a line naming the author.
std::string logMessage(const std::string& output) {
    std::vector<std::string_view> lines = outputLines(output);
    std::string author;
    std::string rest;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (i == 1) {
            const auto first = lines[i].find('|');
            const auto second = first == std::string_view::npos ? first : lines[i].find('|', first + 1);
            if (first != std::string_view::npos)
                author = trimmedText(lines[i].substr(first + 1, second == std::string_view::npos ? second : second - first - 1));
            continue;
        }
        rest.append(lines[i]);
        if (i + 1 < lines.size()) rest.push_back('\n');
    }
    if (!author.empty()) rest += "\nauthor: " + author;
    return trimmedText(rest);
}

// The revisions of `svn log`: each entry is a rule, a header "rN | author | date | N lines", the
// changed paths when asked for, a blank line and the message of N lines, which is passed over
// whole, whatever it holds.
std::int64_t countLogEntries(const std::vector<std::string_view>& lines) {
    static const boost::regex header(R"(^r\d+ \| .* \| (\d+) lines?$)");
    std::int64_t entries = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].starts_with("-------")) continue;
        boost::match_results<std::string_view::const_iterator> match;
        if (!boost::regex_match(lines[i + 1].begin(), lines[i + 1].end(), match, header)) continue;
        ++entries;
        std::size_t at = i + 2;
        while (at < lines.size() && !lines[at].empty()) ++at;  // the changed paths
        i = at + static_cast<std::size_t>(leadingNumber(match[1].str()));
    }
    return entries;
}

}  // namespace

Gathered svnChangeLog(const std::string& path, RepoStats& stats) {
    Svn svn;
    std::string target = path;
    if (const std::optional<Url> url = svnRepositoryAddress(path)) {
        if (!url->user.empty()) svn.useCredentials(url->user, url->password);
        target = url->base(false) + "/" + url->path;
        stats.commit = url->fragment;
    } else if (!path.empty() && !pathExists(path)) {
        return failedGathering(stats, "Non-existing path to local 'svn' repository specified.", Gathered::nothing);
    }

    if (path.empty()) {
        const ToolOutput root = svn.run("info", {"--show-item", "wc-root"});
        // svn says why, such as no working copy here.
        if (!root.ok()) return failedGathering(stats, root.failureText(), Gathered::nothing);
        target = trimmedText(root.text);
        if (target.empty()) target = boost::filesystem::current_path().string();
    }

    std::vector<std::string> revisionQuery = {"--show-item", "revision"};
    if (!stats.commit.empty()) revisionQuery.insert(revisionQuery.end(), {"--revision", stats.commit});
    revisionQuery.push_back(target);
    const ToolOutput revision = svn.run("info", revisionQuery);
    if (!revision.ok()) return failedGathering(stats, revision.failureText(), Gathered::nothing);
    stats.commit = trimmedText(revision.text);

    if (!stats.commit.empty()) {
        if (const ToolOutput log = svn.run("log", {"--incremental", "--revision", stats.commit, target}); log.ok())
            stats.message = logMessage(log.text);
    }

    if (stats.previousCommit.empty()) stats.previousCommit = std::to_string(leadingNumber(stats.commit) - 1);
    if (boost::iequals(stats.previousCommit, stats.commit)) {
        stats.text = kNoCodeChanges;
        return Gathered::changes;
    }

    // Every step below is needed for the figures: one that fails leaves them unknown.
    const std::string logRange = stats.commit + ":" + std::to_string(leadingNumber(stats.previousCommit) + 1);
    const std::string diffRange = stats.previousCommit + ":" + stats.commit;
    const ToolOutput log = svn.run("log", {"--incremental", "--verbose", "--revision", logRange, target});
    if (!log.ok()) return failedGathering(stats, log.failureText(), Gathered::commit);
    const ToolOutput diff = svn.run("diff", {kInternalDiff, kUnifiedDiff, kConfigOption, kTextFilesOnly, "--revision",
                                             diffRange, target});
    if (!diff.ok()) return failedGathering(stats, diff.failureText(), Gathered::commit);
    // Which changed entries are files is svn's to say: the folders named in the diff may be gone
    // or never have been where the client runs.
    const ToolOutput summary = svn.run("diff", {"--summarize", "--xml", "--revision", diffRange, target});
    if (!summary.ok()) return failedGathering(stats, summary.failureText(), Gathered::commit);
    try {
        stats.files = countSummaryFiles(summary.text);
    } catch (const ErrorBase& error) {
        return failedGathering(stats, std::string("svn's summary of the changes cannot be read: ") + error.what(),
                               Gathered::commit);
    }

    std::string changeLog = changeLogHeader("svn log --verbose --revision " + logRange);
    const std::vector<std::string_view> lines = outputLines(log.text);
    for (const std::string_view line : lines) changeLog.append(line).push_back('\n');
    stats.commits = countLogEntries(lines);
    const DiffLineCounts changed = countDiffLines(diff.text);
    stats.insertions = changed.insertions;
    stats.deletions = changed.deletions;
    stats.text = std::move(changeLog);
    return Gathered::changes;
}

}  // namespace zol
