// git: the built commit and its message, the log since the previous commit and its shortstat.
#include "repo/git_log.h"

#include "config/ci/git_facts.h"
#include "repo/repo_tool.h"
#include "system/paths.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/regex.hpp>

namespace zol {
namespace {

// Revisions go after "--end-of-options", so that no commit id can ever be read as an option.
// Every command runs with the settings that keep git's output the same whatever the user or the
// system configured.
class Git {
public:
    explicit Git(const std::string& path) : prefix_(ci::gitFixedOutputSettings()) {
        if (!path.empty()) prefix_.insert(prefix_.end(), {"--git-dir", path});
        // The system's attributes file is no more the project's than the user's is.
        options_.extraEnvironment.push_back("GIT_ATTR_NOSYSTEM=1");
    }
    ToolOutput run(const std::vector<std::string>& options, const std::vector<std::string>& revisions) const {
        std::vector<std::string> arguments = prefix_;
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("--end-of-options");
        arguments.insert(arguments.end(), revisions.begin(), revisions.end());
        return runTool("git", arguments, options_);
    }
    // A command without revisions; rev-parse would echo the end of the options as an argument.
    ToolOutput run(const std::vector<std::string>& options) const {
        std::vector<std::string> arguments = prefix_;
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runTool("git", arguments, options_);
    }
    ToolOutput run(const std::vector<std::string>& options, const std::string& revision) const {
        return run(options, std::vector<std::string>{revision});
    }

private:
    std::vector<std::string> prefix_;
    ToolRunOptions options_;
};

// What no configuration setting may change about what git prints: the commit header that counts
// a commit, no colours, no external or converting diff tools.
const std::vector<std::string> kShowOptions = {"show", "--quiet", "--no-color",
                                               "--pretty=format:%B%nauthor: %an <%ae>"};
// A submodule's own setting in a configuration file would otherwise hide its changes.
const std::vector<std::string> kLogOptions = {"log",           "--stat",        "--pretty=medium",
                                              "--no-color",    "--no-decorate", "--no-abbrev-commit",
                                              "--date=default", "--no-ext-diff", "--no-textconv",
                                              "--ignore-submodules=none"};
const std::vector<std::string> kShortStatOptions = {"diff", "--shortstat", "--no-color", "--no-ext-diff",
                                                    "--no-textconv", "--ignore-submodules=none"};

// True when the commit object names no parent: the first commit of a history. A shallow clone's
// oldest commit still names the parent it does not hold, and is no root.
bool isRootCommit(const Git& git, const std::string& commit) {
    const ToolOutput object = git.run({"cat-file", "commit"}, commit);
    if (!object.ok()) return false;
    for (const std::string_view line : outputLines(object.text)) {
        if (line.empty()) break;  // the end of the headers
        if (line.starts_with("parent ")) return false;
    }
    return true;
}

// True when the revision names a commit this repository holds.
bool holdsCommit(const Git& git, const std::string& revision) {
    return git.run({"rev-parse", "--verify", "--quiet"}, revision + "^{commit}").ok();
}

bool isShallow(const Git& git) {
    const ToolOutput shallow = git.run({"rev-parse", "--is-shallow-repository"});
    return shallow.ok() && trimmedText(shallow.text) == "true";
}

// True when the range leads to a commit whose parents a shallow clone left out: git shows such
// a commit without parents, where a first commit of the history has none in its object.
bool rangeReachesPastTheClone(const Git& git, const std::string& range) {
    const ToolOutput parentless = git.run({"rev-list", "--max-parents=0"}, range);
    if (!parentless.ok()) return true;
    for (const std::string_view commit : outputLines(parentless.text))
        if (!isRootCommit(git, std::string(commit))) return true;
    return false;
}

// Why the figures of the range cannot be known from this clone: a commit at either end that is
// not here (the server's from another history, the parent a shallow clone left out), or history
// between them that a shallow clone cut off. Empty when the clone holds the whole range.
std::string missingHistory(const Git& git, const RepoStats& stats, bool root, bool derivedPrevious) {
    std::string missing;
    if (!holdsCommit(git, stats.commit)) missing = "commit " + stats.commit;
    else if (!root && !holdsCommit(git, stats.previousCommit))
        missing = derivedPrevious ? "the parent of commit " + stats.commit : "commit " + stats.previousCommit;
    const bool shallow = isShallow(git);
    if (missing.empty() && shallow && !root && rangeReachesPastTheClone(git, stats.previousCommit + ".." + stats.commit))
        missing = "every commit between " + stats.previousCommit + " and " + stats.commit;
    if (missing.empty()) return {};
    if (!shallow) return "The code changes are not known: the repository does not hold " + missing + ".";
    return "The code changes are not known: this shallow clone does not hold " + missing +
           ". Fetch more history (fetch-depth: 0 in a GitHub Actions checkout, or git fetch --deepen=N).";
}

// "Merge <hex> into <hex>": the message a pull-request merge gets; the first id is the change.
std::string mergedCommit(const std::string& message) {
    static const boost::regex merge(R"(^Merge\s+([[:xdigit:]]+)\s+into\s+([[:xdigit:]]+).*)");
    boost::smatch match;
    if (!boost::regex_match(message, match, merge)) return {};
    return match[1];
}

void countShortStat(const std::string& output, RepoStats& stats) {
    static const boost::regex shortStat(
        R"(^\s*(\d+) files? changed(, (\d+) insertions?\(\+\))?(, (\d+) deletions?\(-\))?.*)");
    boost::smatch match;
    if (!boost::regex_match(output, match, shortStat)) return;
    const auto number = [&](int group) { return match[group].matched ? leadingNumber(match[group].str()) : 0; };
    stats.files = number(1);
    stats.insertions = number(3);
    stats.deletions = number(5);
}

}  // namespace

Gathered gitChangeLog(const std::string& path, RepoStats& stats) {
    if (!path.empty() && !pathExists(path))
        return failedGathering(stats, "Non-existing path to local 'git' repository specified.", Gathered::nothing);
    const Git git(path);
    const ToolOutput head = git.run({"rev-parse", "--verify"}, stats.commit.empty() ? "HEAD" : stats.commit);
    if (!head.ok()) return failedGathering(stats, head.failureText(), Gathered::nothing);
    stats.commit = trimmedText(head.text);

    if (const ToolOutput show = git.run(kShowOptions, stats.commit); show.ok()) {
        stats.message = trimmedText(show.text);
        if (const std::string merged = mergedCommit(stats.message); !merged.empty()) {
            stats.commit = merged;
            if (const ToolOutput mergedShow = git.run(kShowOptions, merged); mergedShow.ok())
                stats.message = trimmedText(mergedShow.text);
        }
    }

    // The first commit of a history is compared with the empty tree: it adds all it holds.
    std::string emptyTree;
    const bool derivedPrevious = stats.previousCommit.empty();
    if (derivedPrevious) {
        if (isRootCommit(git, stats.commit)) {
            const ToolOutput tree = git.run({"hash-object", "-t", "tree"}, "/dev/null");
            if (!tree.ok()) return failedGathering(stats, tree.failureText(), Gathered::commit);
            emptyTree = trimmedText(tree.text);
            stats.previousCommit = emptyTree;
        } else {
            stats.previousCommit = stats.commit + "^";
        }
    }
    if (boost::iequals(stats.previousCommit, stats.commit)) {
        stats.text = kNoCodeChanges;
        return Gathered::changes;
    }

    // Figures of a range this clone does not hold whole would be too small, often zeros; and once
    // the range is here, a failing log or diff (a partial clone whose remote is gone) is a
    // failure too, never a history without changes. Either way the commit stays known.
    const bool root = !emptyTree.empty();
    if (std::string missing = missingHistory(git, stats, root, derivedPrevious); !missing.empty())
        return failedGathering(stats, std::move(missing), Gathered::commit);
    const std::string range = root ? stats.commit : stats.previousCommit + ".." + stats.commit;
    const ToolOutput changes = git.run(kLogOptions, range);
    const ToolOutput diff = git.run(kShortStatOptions, {stats.previousCommit, stats.commit});
    for (const ToolOutput* step : {&changes, &diff})
        if (!step->ok()) return failedGathering(stats, step->failureText(), Gathered::commit);

    std::string log = changeLogHeader("git log --stat " + range);
    for (const std::string_view line : outputLines(changes.text)) {
        log.append(line).push_back('\n');
        if (line.starts_with("commit ")) ++stats.commits;
    }
    countShortStat(diff.text, stats);
    stats.text = std::move(log);
    return Gathered::changes;
}

}  // namespace zol
