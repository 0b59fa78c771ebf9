// p4: the built change and its description, then every change since the previous one with the
// files and lines it touches below the depot path.
#include "repo/p4_log.h"

#include "repo/repo_tool.h"
#include "system/paths.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

#include <cstdlib>

namespace fs = boost::filesystem;

namespace zol {
namespace {

// Builds the Perforce side of a RepoStats record by running p4 and reading its printed text. The
// connection is settled first, from the environment or "p4 set"; "p4 info" then gives the client
// root that an empty path falls back to. One "p4 changes" finds the built change, a second lists
// the range since the previous one, and a "p4 describe" for each listed change adds to the log and
// the counts. The order matters: the path is used as given in both queries and turned into its
// depot form only afterwards. Failures up to the lookup of the built change give
// Gathered::nothing, later ones Gathered::commit.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An empty variable counts as unset here, so an empty P4_PORT still lets P4PORT decide.
std::string firstSet(const char* name, const char* fallback) {
    std::string value = environmentValue(name);
    return value.empty() ? environmentValue(fallback) : value;
}

// The value of a "p4 set" line: the text after '=' up to the first blank.
std::string setValue(std::string_view line) {
    // Without '=' find gives npos, and npos + 1 wraps to 0, so the line stays whole.
    // "P4PORT=host:1666 (set)" gives "host:1666".
    line.remove_prefix(line.find('=') + 1);
    return std::string(line.substr(0, line.find(' ')));
}

// Every command after "p4 set" names the client, the port and the user. A ticket reaches p4
// through P4PASSWD in its environment, never on the command line.
class P4 {
public:
    P4(const std::string& client, const std::string& port) : connection_{"-c", client, "-p", port} {
        if (std::getenv("P4_USER")) connection_.insert(connection_.end(), {"-u", environmentValue("P4_USER")});
        if (std::getenv("P4_TICKET")) options_.extraEnvironment.push_back("P4PASSWD=" + environmentValue("P4_TICKET"));
    }
    ToolOutput run(const std::vector<std::string>& arguments, std::uint32_t timeLimit = 0xffffffff) const {
        // The connection goes first because p4 takes its global options only before the command
        // word.
        std::vector<std::string> all = connection_;
        all.insert(all.end(), arguments.begin(), arguments.end());
        // A copy, so that the time limit holds for this run alone and the shared options stay as
        // they are.
        ToolRunOptions options = options_;
        options.timeLimitMilliseconds = timeLimit;
        return runTool("p4", all, options);
    }

private:
    std::vector<std::string> connection_;
    ToolRunOptions options_;
};

// "p4 where": the depot form of the path, from the first mapping line.
std::string depotPathOf(const std::string& output, const std::string& fallback) {
    for (const std::string_view line : outputLines(output)) {
        // A leading '-' marks a mapping that excludes files, which is not where the path lives.
        if (line.empty() || line.front() == '-') continue;
        // Searching for " //" rather than a blank keeps folder names with blanks whole:
        // "//depot/my dir //ws/my dir /home/my dir" gives "//depot/my dir".
        const auto blank = line.find(" //", 1);
        if (blank != std::string_view::npos) return std::string(line.substr(0, blank));
    }
    return fallback;
}

// One "p4 describe" output: header and affected files go into the log, differences are counted.
void readDescription(const std::string& output, const std::string& depotPath, bool wholeClient, std::string& log,
                     RepoStats& stats) {
    // The sections only move forward, so "Differences ..." counts as a marker only once "Affected
    // files ..." was seen.
    enum class Section { header, files, differences } section = Section::header;
    bool countingFile = false;
    for (const std::string_view line : outputLines(output)) {
        if (section == Section::header && line == "Affected files ...") section = Section::files;
        else if (section == Section::files && line == "Differences ...") section = Section::differences;

        // The "Differences ..." line has already switched the section, so neither it nor the
        // differences reach the log.
        if (section != Section::differences) {
            log.append(line).push_back('\n');
            // In "... //depot/a.cpp#3 edit" the path starts at offset 4. The counts add up over
            // all described changes, so a file touched by three of them counts three times.
            if (section == Section::files && line.starts_with("... /") &&
                (wholeClient || line.substr(4).starts_with(depotPath)))
                ++stats.files;
            continue;
        }
        // A "==== //depot/a.cpp#3 ..." line decides for all difference lines up to the next such
        // line. A modified line shows as one "< " and one "> ", and so counts as a deletion and an
        // insertion.
        if (line.starts_with("==== /")) countingFile = wholeClient || line.substr(5).starts_with(depotPath);
        else if (countingFile && line.starts_with("> ")) ++stats.insertions;
        else if (countingFile && line.starts_with("< ")) ++stats.deletions;
    }
}

}  // namespace

Gathered p4ChangeLog(const std::string& path, RepoStats& stats) {
    std::string port = firstSet("P4_PORT", "P4PORT");
    std::string client = firstSet("P4_CLIENT", "P4CLIENT");
    // "p4 set" is asked only when a value is missing, and it fills only that one; what the
    // environment gave stays.
    if (port.empty() || client.empty()) {
        if (const ToolOutput set = runTool("p4", {"set"}); set.ok()) {
            for (const std::string_view line : outputLines(set.text)) {
                if (port.empty() && line.starts_with("P4PORT=")) port = setValue(line);
                else if (client.empty() && line.starts_with("P4CLIENT=")) client = setValue(line);
                if (!port.empty() && !client.empty()) break;
            }
        }
        if (port.empty() || client.empty())
            return failedGathering(stats, "Required 'P4PORT' and/or 'P4CLIENT' settings not defined.", Gathered::nothing);
    }
    const P4 p4(client, port);

    const ToolOutput info = p4.run({"info"});
    if (!info.ok()) return failedGathering(stats, info.failureText(), Gathered::nothing);
    std::string clientRoot;
    for (const std::string_view line : outputLines(info.text))
        if (line.starts_with("Client root: ")) {
            clientRoot = trimmedText(line.substr(13));
            break;
        }
    if (clientRoot.empty()) clientRoot = fs::current_path().string();

    std::string depotPath = path;
    // Trailing separators and blanks go, so that appending "/..." to "//depot/main/" gives
    // "//depot/main/...".
    while (!depotPath.empty() && std::string_view("/\\ \t").find(depotPath.back()) != std::string_view::npos)
        depotPath.pop_back();
    if (path.empty()) depotPath = clientRoot;
    else if (!path.starts_with("//") && !pathExists(path))
        return failedGathering(stats, "Non-existing path to local 'p4' repository specified.", Gathered::nothing);

    std::string fileArgument;
    if (std::getenv("P4_CHANGELIST")) {
        const std::string change = environmentValue("P4_CHANGELIST");
        // A variable that is set but empty stands for the previous commit.
        stats.commit = change.empty() ? stats.previousCommit : change;
        fileArgument = depotPath + "/...@" + stats.commit;
    } else {
        // "#have" limits the search to the revisions synced to the client, so newer changes on the
        // server are not taken for the built one.
        fileArgument = depotPath + "/...#have";
    }
    // "-m1" gives the newest change of the path within the limit, which may be older than the one
    // asked for: with P4_CHANGELIST at 120 and the path last touched by 118, the commit becomes
    // 118.
    const ToolOutput built = p4.run({"changes", "-L", "-m1", fileArgument});
    if (!built.ok()) return failedGathering(stats, built.failureText(), Gathered::nothing);
    // The first " by " ends the date; a description that holds the word again keeps its author.
    static const boost::regex change(R"(^\s*Change\s+(\d+) on .+? by ([^\s]+)\s+(.*))");
    // The match keeps iterators into built.text, which therefore has to stay alive and unchanged
    // while the groups are read.
    boost::smatch match;
    // The expression must match the whole output; '.' also matches line feeds in Boost, so group 3
    // takes a description of several lines.
    if (boost::regex_match(built.text, match, change)) {
        stats.commit = match[1];
        stats.message = trimmedText(match[3].str());
        if (match[2].length() > 0) stats.message += "\nauthor: " + match[2].str();
    }
    // p4 tells of a path it knows nothing of on standard error, and may still end with status 0.
    if (stats.commit.empty())
        return failedGathering(stats,
                               trimmedText(built.errors).empty() ? "No change of " + fileArgument + " was found."
                                                                 : built.errors,
                               Gathered::nothing);

    // For change 118 this gives 117. The range below starts one after the previous change, because
    // both its ends are inclusive, and becomes "@118,@118": just the built change.
    if (stats.previousCommit.empty()) stats.previousCommit = std::to_string(leadingNumber(stats.commit) - 1);
    if (boost::iequals(stats.previousCommit, stats.commit)) {
        // Equal ends are a success with zero counts, so the report still gets its suite.
        stats.text = kNoCodeChanges;
        return Gathered::changes;
    }

    // Every step below is needed for the figures: one that fails, or a description that does
    // not come in time, leaves them unknown.
    const std::string range = "@" + std::to_string(leadingNumber(stats.previousCommit) + 1) + ",@" + stats.commit;
    std::string log = changeLogHeader("p4 changes -L " + range);
    const ToolOutput changes = p4.run({"changes", depotPath + "/..." + range});
    if (!changes.ok()) return failedGathering(stats, changes.failureText(), Gathered::commit);
    // For the client root every file a description names is counted. The root is a local path,
    // which would never match the depot paths that p4 describe prints.
    const bool wholeClient = fs::path(depotPath) == fs::path(clientRoot);
    if (!wholeClient) {
        const ToolOutput where = p4.run({"where", depotPath});
        if (!where.ok()) return failedGathering(stats, where.failureText(), Gathered::commit);
        depotPath = depotPathOf(where.text, depotPath);
    }
    for (const std::string_view line : outputLines(changes.text)) {
        // p4 indents description text, so only the heading of a change starts with this word.
        if (!line.starts_with("Change ")) continue;
        const std::string_view rest = line.substr(7);
        const std::string number(rest.substr(0, rest.find(' ')));
        if (number.empty()) continue;
        ++stats.commits;
        // The limit applies to each change separately, so a long range may take many times that
        // long in total.
        const ToolOutput description = p4.run({"describe", number}, kP4DescribeTimeLimitMilliseconds);
        if (!description.ok())
            return failedGathering(stats,
                                   description.status < 0 ? "p4 describe " + number + " did not finish within " +
                                                                std::to_string(kP4DescribeTimeLimitMilliseconds / 1000) +
                                                                " seconds."
                                                          : description.failureText(),
                                   Gathered::commit);
        log += std::string(80, '-') + "\n";
        readDescription(description.text, depotPath, wholeClient, log, stats);
    }
    // The log is handed over only when every change was described; a failure on the way leaves its
    // reason in the text instead.
    stats.text = std::move(log);
    return Gathered::changes;
}

}  // namespace zol
