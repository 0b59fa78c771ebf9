// GitHub Actions: the job's variables, the pull request from the event file (read with jq), and
// for scheduled, manual and deployment runs the commit the working copy actually holds.
#include "config/ci/git_facts.h"
#include "config/ci/service_rules.h"
#include "config/ci/services.h"
#include "system/paths.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>

namespace zol {

namespace {

using boost::algorithm::iequals;
using boost::algorithm::starts_with;

// A field of the event file; jq prints "null" for one the event does not have.
std::optional<std::string> eventField(const std::string& filter, const std::string& eventFile) {
    std::optional<std::string> value = ci::toolOutput("jq", {"-r", filter, eventFile});
    if (value && *value == "null") return std::nullopt;
    return value;
}

// "refs/pull/42/merge" gives 42.
std::string pullRequestOfRef(const std::string& ref) {
    static const std::string kPull = "refs/pull/";
    if (!starts_with(ref, kPull)) return {};
    const std::size_t end = ref.find('/', kPull.size());
    const std::string digits = ref.substr(kPull.size(), end == std::string::npos ? end : end - kPull.size());
    if (end == std::string::npos || digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return digits;
}

std::string cutAt(const std::string& text, const std::string& marker) {
    return text.substr(0, text.find(marker));
}

void readPullRequest(CIInfo& info) {
    std::string head;
    if (info.prNumber.empty()) {
        if (const auto eventPath = ci::variable("GITHUB_EVENT_PATH")) {
            // jq takes a text that begins with '-' as an option.
            const std::string file = absolutePath(*eventPath);
            if (auto number = eventField(".number", file)) info.prNumber = *number;
            if (auto repository = eventField(".pull_request.head.repo.full_name", file)) info.prRepoName = *repository;
            if (auto sha = eventField(".pull_request.head.sha", file)) head = *sha;
        }
        if (info.prNumber.empty()) info.prNumber = pullRequestOfRef(ci::variable("GITHUB_REF").value_or(""));
    }
    // Without the head commit the build stays described by the commit the job checked out.
    if (!head.empty()) {
        if (!info.buildUrl.empty()) {
            info.buildUrl = cutAt(info.buildUrl, "/commit/");
            if (info.repoName == info.prRepoName)
                info.buildUrl += "/pull/" + info.prNumber + "/checks?sha=" + head;
            else
                info.buildUrl += "/commit/" + head + "/checks";
        }
        info.buildNumber = head.substr(0, 7);
    }
    if (const auto base = ci::variable("GITHUB_BASE_REF")) info.branch = ci::stripHeads(*base);
    if (const auto source = ci::variable("GITHUB_HEAD_REF")) info.prBranch = ci::stripHeads(*source);

    if (info.repoName != info.prRepoName || head.empty()) return;
    // A job that checked out the head itself rather than the merge commit builds the head branch.
    const auto checkedOut = ci::gitOutput({"rev-parse", "HEAD"});
    if (!checkedOut || *checkedOut != head) return;
    info.prNumber.clear();
    if (!info.buildUrl.empty()) info.buildUrl = cutAt(info.buildUrl, "/pull/") + "/commit/" + head + "/checks";
    info.branch = info.prBranch;
    info.prBranch.clear();
    info.prRepoName.clear();
}

// Scheduled, manual and deployment runs may check out another commit than the one they were
// started for; the remote ref that holds it tells which branch or pull request is built.
void readCheckout(CIInfo& info) {
    const auto checkedOut = ci::gitOutput({"rev-parse", "HEAD"});
    if (!checkedOut || *checkedOut == info.commit) return;
    const auto ref = ci::branchHolding(*checkedOut, "remotes/*");
    if (!ref) return;
    if (starts_with(*ref, "pull/")) {
        const std::size_t end = ref->find_first_not_of("0123456789", 5);
        if (ref->size() >= 6 && end != std::string::npos && end > 5 && (*ref)[end] == '/')
            info.prNumber = ref->substr(5, end - 5);
        info.buildUrl.clear();
        info.prBranch = info.branch;
        info.branch = *ref;
        info.prRepoName = info.repoName;
    } else if (starts_with(*ref, "origin/")) {
        info.commit = *checkedOut;
        info.branch = ref->substr(7);
        info.tag.clear();
        info.prNumber.clear();
        info.prBranch.clear();
        info.prRepoName.clear();
    }
}

}  // namespace

void collectGitHub(CIInfo& info) {
    const auto sha = ci::variable("GITHUB_SHA");
    const auto repository = ci::variable("GITHUB_REPOSITORY");
    if (sha) info.buildNumber = sha->substr(0, 7);
    if (const auto server = ci::variable("GITHUB_SERVER_URL")) {
        info.buildUrl = *server;
        if (repository && sha) info.buildUrl += "/" + *repository + "/commit/" + *sha + "/checks";
    }
    if (const auto api = ci::variable("GITHUB_API_URL")) {
        info.apiUrl = *api;
        const auto run = ci::variable("GITHUB_RUN_ID");
        if (repository && run) info.apiUrl += "/repos/" + *repository + "/actions/runs/" + *run;
    }
    if (sha) info.commit = *sha;
    if (repository) info.repoName = *repository;
    if (const auto ref = ci::variable("GITHUB_REF")) {
        info.branch = ci::stripHeads(*ref);
        info.tag = ci::tagOfRef(*ref);
    }

    const std::string event = ci::variable("GITHUB_EVENT_NAME").value_or("");
    if (iequals(event, "pull_request"))
        readPullRequest(info);
    else if (iequals(event, "schedule") || iequals(event, "workflow_dispatch") || iequals(event, "deployment"))
        readCheckout(info);

    info.provider = "github";
    if (const auto workspace = ci::variable("GITHUB_WORKSPACE")) info.buildDir = *workspace;
    if (const auto runner = ci::variable("RUNNER_WORKSPACE")) info.workspace = *runner;
}

}  // namespace zol
