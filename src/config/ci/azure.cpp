// Azure Pipelines.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

#include <boost/algorithm/string/predicate.hpp>

namespace zol {

namespace {

// Reads an Azure Pipelines build through a rule table, then settles the pull request's repository
// in markFork. Azure's variable tells only whether the source is a fork, so a fork is recorded as
// "~" and anything else, an unset variable included, gets the build's own repoName. This needs
// prNumber and repoName to be filled already, and a build without a pull request number is left
// alone.
void markFork(CIInfo& info) {
    if (info.prNumber.empty()) return;
    const auto fork = ci::variable("SYSTEM_PULLREQUEST_ISFORK");
    info.prRepoName = fork && boost::algorithm::iequals(*fork, "True") ? "~" : info.repoName;
}

}  // namespace

void collectAzure(CIInfo& info) {
    using ci::Rule;
    // One list serves both pull request variables below, so the two cases cannot drift apart. It
    // is initialised before kRules, which uses it.
    static const std::vector<Rule> kPullRequest{
        {&CIInfo::branch, {"${SYSTEM_PULLREQUEST_TARGETBRANCH}"}, ci::stripHeads},
        {&CIInfo::prBranch, {"${SYSTEM_PULLREQUEST_SOURCEBRANCH}"}, ci::stripHeads},
    };
    // Branch and tag both start from BUILD_SOURCEBRANCH, a full ref such as refs/heads/main or
    // refs/tags/v1.2, so the function on each rule decides what is kept.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${BUILD_BUILDNUMBER}"}},
            {&CIInfo::buildUrl,
             {"${SYSTEM_TEAMFOUNDATIONCOLLECTIONURI}${SYSTEM_TEAMPROJECTID}/_build/results?buildId=${BUILD_BUILDID}"}},
            {&CIInfo::apiUrl,
             {"${SYSTEM_TEAMFOUNDATIONCOLLECTIONURI}${SYSTEM_TEAMPROJECTID}/_apis/build/builds/${BUILD_BUILDID}"
              "?api-version=4.1"}},
            {&CIInfo::commit, {"${BUILD_SOURCEVERSION}"}},
            {&CIInfo::repoName, {"${BUILD_REPOSITORY_NAME}"}},
            {&CIInfo::branch, {"${BUILD_SOURCEBRANCH}"}, ci::stripHeads},
            {&CIInfo::tag, {"${BUILD_SOURCEBRANCH}"}, [](std::string ref) { return ci::tagOfRef(ref); }},
            {&CIInfo::provider, {"${BUILD_REPOSITORY_PROVIDER}"}},
            {&CIInfo::buildDir, {"${BUILD_SOURCESDIRECTORY}"}},
            {&CIInfo::workspace, {"${PIPELINE_WORKSPACE}"}},
        },
        {{"SYSTEM_PULLREQUEST_PULLREQUESTNUMBER", kPullRequest}, {"SYSTEM_PULLREQUEST_PULLREQUESTID", kPullRequest}},
        nullptr,
        false,
        markFork,
    };
    ci::readService(info, kRules);
}

}  // namespace zol
