// CircleCI.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

namespace {

// A leading '~' of the working folder stands for the home folder.
std::string expandHome(std::string path) {
    // Only the first character is replaced: with HOME=/home/ci, "~/web" becomes "/home/ci/web".
    // Without HOME the path stays as it is, and the empty check must come first because front()
    // needs a character.
    if (!path.empty() && path.front() == '~')
        if (const auto home = ci::variable("HOME")) path.replace(0, 1, *home);
    return path;
}

// The build and API addresses: a pipeline build URL names the build itself, any other build
// URL only the host the workflow and the API are found on.
void addresses(CIInfo& info) {
    std::string host = "https://circleci.com";
    const auto repository = ci::variable("CIRCLE_REPOSITORY_URL");
    // A missing repository URL counts as GitHub.
    std::string apiProvider = repository && repository->find("bitbucket") != std::string::npos ? "bitbucket" : "github";
    if (const auto buildUrl = ci::variable("CIRCLE_BUILD_URL")) {
        if (buildUrl->find("/pipelines/circleci/") != std::string::npos) {
            apiProvider = "circleci";
            // Cuts ".../workflows/w1/jobs/31" to ".../workflows/w1", so all jobs of a workflow
            // share one address. Without "/jobs/" find gives npos and substr keeps the whole URL.
            info.buildUrl = buildUrl->substr(0, buildUrl->find("/jobs/"));
        }
        host = ci::urlBase(*buildUrl);
    }
    const auto workflow = ci::variable("CIRCLE_WORKFLOW_ID");
    // Runs after the pipeline case so that an address found there wins. It also relies on the rule
    // table having no buildUrl entry.
    if (info.buildUrl.empty() && workflow) info.buildUrl = host + "/workflow-run/" + *workflow;
    const auto user = ci::variable("CIRCLE_PROJECT_USERNAME");
    const auto name = ci::variable("CIRCLE_PROJECT_REPONAME");
    const auto job = ci::variable("CIRCLE_BUILD_NUM");
    // All three parts are needed, or apiUrl stays unset. For acme, web and job 31 on GitHub the
    // path is "/api/v2/project/github/acme/web/job/31".
    if (user && name && job) info.apiUrl = host + "/api/v2/project/" + apiProvider + "/" + *user + "/" + *name + "/job/" + *job;
}

}  // namespace

// The table leaves out buildUrl and apiUrl because the addresses function supplies them. The
// workflow id acts as the build number, while the API address uses the job number from
// CIRCLE_BUILD_NUM.
void collectCircle(CIInfo& info) {
    using ci::Rule;
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${CIRCLE_WORKFLOW_ID}"}},
            {&CIInfo::commit, {"${CIRCLE_SHA1}"}},
            {&CIInfo::repoName,
             {"${CIRCLE_REPOSITORY_URL}", "${CIRCLE_PROJECT_USERNAME}/${CIRCLE_PROJECT_REPONAME}",
              "${CIRCLE_PROJECT_USERNAME}"}},
            {&CIInfo::branch, {"${CIRCLE_BRANCH}"}},
            {&CIInfo::tag, {"${CIRCLE_TAG}"}},
            {&CIInfo::provider, {"${CIRCLE_REPOSITORY_URL}"}},
            {&CIInfo::buildDir, {"${CIRCLE_WORKING_DIRECTORY}"}, expandHome},
            {&CIInfo::workspace, {"${CIRCLE_WORKING_DIRECTORY}"}, expandHome},
        },
        {{"CIRCLE_PR_NUMBER",
          {
              Rule{&CIInfo::prRepoName, {"${CIRCLE_PR_USERNAME}/${CIRCLE_PR_REPONAME}", "${CIRCLE_PR_USERNAME}"}},
              Rule{&CIInfo::prBranch, {"${CIRCLE_PR_BRANCH}"}},
          }}},
        nullptr,
        false,
        addresses,
    };
    ci::readService(info, kRules);
}

}  // namespace zol
