// Buildkite.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

// Maps the Buildkite variables to CIInfo fields in a static table for ci::readService. The page
// address comes ready from one variable, while the API address is put together from the
// organization, the pipeline and the build number.
void collectBuildkite(CIInfo& info) {
    using ci::Rule;
    // Buildkite sets BUILDKITE_PULL_REQUEST on ordinary builds too, with the text "false", so its
    // presence alone does not prove a pull request. That is why the table carries this word where
    // the others pass nullptr or nothing.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${BUILDKITE_BUILD_NUMBER}"}},
            {&CIInfo::buildUrl, {"${BUILDKITE_BUILD_URL}"}},
            {&CIInfo::apiUrl,
             {"https://api.buildkite.com/v2/organizations/${BUILDKITE_ORGANIZATION_SLUG}/pipelines/"
              "${BUILDKITE_PIPELINE_SLUG}/builds/${BUILDKITE_BUILD_NUMBER}"}},
            {&CIInfo::commit, {"${BUILDKITE_COMMIT}"}},
            {&CIInfo::repoName, {"${BUILDKITE_REPO}"}},
            {&CIInfo::branch, {"${BUILDKITE_BRANCH}"}},
            {&CIInfo::tag, {"${BUILDKITE_TAG}"}},
            {&CIInfo::provider, {"${BUILDKITE_PIPELINE_PROVIDER}"}},
            {&CIInfo::buildDir, {"${BUILDKITE_BUILD_CHECKOUT_PATH}"}},
            {&CIInfo::workspace, {"${BUILDKITE_BUILD_CHECKOUT_PATH}"}},
        },
        {{"BUILDKITE_PULL_REQUEST",
          {
              Rule{&CIInfo::branch, {"${BUILDKITE_PULL_REQUEST_BASE_BRANCH}"}},
              Rule{&CIInfo::prRepoName, {"${BUILDKITE_PULL_REQUEST_REPO}"}},
          }}},
        "false",
        true,
    };
    ci::readService(info, kRules);
}

}  // namespace zol
