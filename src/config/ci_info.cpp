// The CI record's defaults and the project, space and build names derived from it.
#include "config/ci_info.h"

#include "credentials/url_credentials.h"
#include "system/paths.h"

namespace zol {

namespace {

// The first '/' of an "owner/name" replaced, so that a name with more levels keeps its others.
std::string replaceFirstSlash(std::string name, const std::string& by) {
    if (const std::size_t slash = name.find('/'); slash != std::string::npos) name.replace(slash, 1, by);
    return name;
}

// A provider given as an address is reduced to the kind of host it names; its credentials
// (a token such as "github_pat_...") name none.
std::string hostKind(const std::string& provider) {
    if (provider.find('/') == std::string::npos) return provider;
    const std::string address = withoutUrlCredentials(provider);
    for (const char* kind : {"github", "bitbucket", "gitlab"})
        if (address.find(kind) != std::string::npos) return kind;
    return {};
}

}  // namespace

CIInfo::CIInfo(std::string serviceName)
    : service(std::move(serviceName)), buildDir(workingFolder()) {}

std::string CIInfo::projectName() const {
    const std::string kind = hostKind(provider);
    if (!kind.empty()) return kind + ":" + replaceFirstSlash(repoName, "%2F");
    return replaceFirstSlash(repoName, ":");
}

std::string CIInfo::spaceName() const {
    if (!tag.empty()) return ":TAGS:";
    if (!prNumber.empty()) {
        if (prRepoName != repoName) return "PR-" + prNumber;
        return prBranch.empty() ? branch : prBranch;
    }
    return branch;
}

std::string CIInfo::buildName() const {
    if (!tag.empty()) return tag;
    if (!prNumber.empty() && prRepoName == repoName) return buildNumber + "@PR-" + prNumber;
    return buildNumber;
}

}  // namespace zol
