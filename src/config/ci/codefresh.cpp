// Codefresh. Its API reference carries the account's API key.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

namespace {

// A build with a base branch is a tag build of its branch.
void tagBuild(CIInfo& info) {
    // Only the presence of CF_BASE_BRANCH matters here; the tag's name comes from CF_BRANCH. If
    // that is unset too, the tag is left untouched.
    if (!ci::isSet("CF_BASE_BRANCH")) return;
    if (const auto branch = ci::variable("CF_BRANCH")) info.tag = *branch;
}

}  // namespace

// The table has no tag rule, so tagBuild is the one source of info.tag.
void collectCodefresh(CIInfo& info) {
    using ci::Rule;
    // The build folder lies inside the workspace: a volume at /codefresh/volume and a repository
    // web give /codefresh/volume/web. The second apiUrl template is the bare CF_URL, with neither
    // account nor key.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${CF_BUILD_ID}"}},
            {&CIInfo::buildUrl, {"${CF_BUILD_URL}"}},
            {&CIInfo::apiUrl,
             {"${CF_URL}/api/builds/${CF_BUILD_ID}?noAccount=${CF_ACCOUNT};apiKey=${CF_API_KEY}", "${CF_URL}"}},
            {&CIInfo::commit, {"${CF_REVISION}"}},
            {&CIInfo::repoName, {"${CF_REPO_OWNER}/${CF_REPO_NAME}", "${CF_REPO_OWNER}"}},
            {&CIInfo::branch, {"${CF_BRANCH}"}},
            {&CIInfo::provider, {"${CF_COMMIT_URL}"}},
            {&CIInfo::workspace, {"${CF_VOLUME_PATH}"}},
            {&CIInfo::buildDir, {"${CF_VOLUME_PATH}/${CF_REPO_NAME}"}},
        },
        {{"CF_PULL_REQUEST_NUMBER",
          {
              Rule{&CIInfo::branch, {"${CF_PULL_REQUEST_TARGET}"}},
              Rule{&CIInfo::prRepoName, {"${CF_PULL_REQUEST_REPO}"}},
          }}},
        nullptr,
        true,
        tagBuild,
    };
    ci::readService(info, kRules);
}

}  // namespace zol
