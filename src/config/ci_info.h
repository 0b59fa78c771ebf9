// The CI record: the detected CI service and the facts of the build it runs.
#pragma once

#include <memory>
#include <string>

namespace zol {

struct CIInfo {
    // A record of the given service with every other field at its default.
    explicit CIInfo(std::string serviceName);

    std::string service;
    std::string buildNumber;
    std::string buildUrl;
    std::string apiUrl;  // may carry an API key: never print it
    std::string commit;
    std::string repoName;
    std::string branch;
    std::string tag;
    std::string prNumber;
    std::string prRepoName;
    std::string prBranch;
    std::string provider = "github";
    std::string buildDir;  // the working folder at creation (empty when it is gone)
    std::string workspace;

    // Fills what the service left empty from git and normalises branch and repository names.
    void completeFromGit();
    // The default project, space and build names derived from the facts.
    std::string projectName() const;
    std::string spaceName() const;
    std::string buildName() const;
};

// The record of the CI service the client runs in, or null outside CI. May set `CI`.
std::unique_ptr<CIInfo> detectCI();

}  // namespace zol
