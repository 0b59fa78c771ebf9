// Completing a CI record from the git working copy: branch, tag, pull request and repository.
#include "config/ci_info.h"

#include "config/ci/git_facts.h"
#include "credentials/url_credentials.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>

namespace zol {

namespace {

using boost::algorithm::ends_with;
using boost::algorithm::starts_with;

bool allDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "refs/heads/x" and "origin/x" name the branch x.
std::string withoutBranchPrefix(const std::string& branch) {
    for (const std::string prefix : {"refs/heads/", "origin/"})
        if (branch.size() > prefix.size() && starts_with(branch, prefix)) return branch.substr(prefix.size());
    return branch;
}

std::string tagOfBranch(const std::string& branch) {
    for (const std::string prefix : {"refs/tags/", "tags/"})
        if (branch.size() > prefix.size() && starts_with(branch, prefix)) return branch.substr(prefix.size());
    return {};
}

// "refs/pull/42/merge" and "pull/42" give 42.
std::string pullRequestOfBranch(const std::string& branch) {
    static const std::string kRefs = "refs/pull/", kPull = "pull/";
    if (starts_with(branch, kRefs)) {
        const std::size_t end = branch.find_first_not_of("0123456789", kRefs.size());
        if (end != std::string::npos && end > kRefs.size() && branch[end] == '/')
            return branch.substr(kRefs.size(), end - kRefs.size());
        return {};
    }
    if (starts_with(branch, kPull) && allDigits(branch.substr(kPull.size()))) return branch.substr(kPull.size());
    return {};
}

// The commit a pull request's merge commit merged in, else the revision itself.
std::string mergedHead(const std::string& revision) {
    static const boost::regex kMerge(R"(^Merge\s+([[:xdigit:]]+)\s+into\s+([[:xdigit:]]+).*)");
    const auto subject = ci::gitOutput({"show", "--quiet", "--pretty=format:%s", "--end-of-options", revision});
    boost::smatch match;
    if (subject && boost::regex_match(*subject, match, kMerge)) return match[1];
    return revision;
}

// A remote git reads as "[user@]host:path", the short form of "ssh://[user@]host/path": no
// "://", and a ':' before the first '/'.
bool isScpLikeAddress(const std::string& name) {
    const std::size_t colon = name.find(':');
    return colon != std::string::npos && colon < name.find('/') && name.find("://") == std::string::npos;
}

// "https://host/owner/name.git", "git@host:owner/name.git" and "alias:owner/name.git" give
// "owner/name". A remote's credentials go first: an address without a path is kept whole and
// would show its token.
std::string repositoryOfAddress(std::string name) {
    const bool url = name.find("://") != std::string::npos;
    if (!url && !starts_with(name, "git@") && !isScpLikeAddress(name)) return name;
    name = withoutUrlCredentials(name);
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (ends_with(name, ".git")) name.resize(name.size() - 4);
    if (url) {
        const std::size_t slash = name.find('/', name.find("://") + 3);
        if (slash != std::string::npos) name.erase(0, slash + 1);
    } else {
        name.erase(0, name.find(':') + 1);
    }
    return name;
}

}  // namespace

void CIInfo::completeFromGit() {
    if (branch.empty()) {
        // The full ref: a short name may come out as "heads/x" where a tag is named x as well.
        if (auto head = ci::gitOutput({"symbolic-ref", "HEAD"})) {
            branch = *head;
        } else {
            if (commit.empty())
                if (auto id = ci::gitOutput({"rev-parse", "HEAD"})) commit = *id;
            if (!commit.empty())
                if (auto name = ci::branchHolding(commit, "origin/*")) branch = *name;
        }
    }
    branch = withoutBranchPrefix(branch);
    if (tag.empty() && !branch.empty()) tag = tagOfBranch(branch);
    if (prNumber.empty()) prNumber = pullRequestOfBranch(branch);

    if (!prNumber.empty() && prBranch.empty()) {
        std::string revision = commit.empty() ? "HEAD" : commit;
        // A commit text from the environment that is no commit id never reaches git.
        std::optional<std::string> source;
        if (revision == "HEAD" || ci::looksLikeCommitId(revision)) {
            revision = mergedHead(revision);
            source = ci::branchHolding(revision, revision == "HEAD" ? "" : "origin/*");
        }
        if (source)
            prBranch = *source;
        else if (prRepoName.empty())
            prRepoName = "~";
    }
    prBranch = withoutBranchPrefix(prBranch);

    if (repoName.empty() || repoName.find('/') == std::string::npos)
        if (auto origin = ci::gitOutput({"config", "--get", "remote.origin.url"})) repoName = *origin;
    if (!repoName.empty()) repoName = repositoryOfAddress(repoName);

    if (!prNumber.empty() && prRepoName.empty()) prRepoName = prBranch == branch ? "~" : repoName;
}

}  // namespace zol
