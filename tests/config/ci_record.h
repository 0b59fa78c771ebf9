// Building and comparing whole CI records in tests.
#pragma once

#include "config/ci_info.h"

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace citest {

using Field = std::string zol::CIInfo::*;

// A record of the service with its defaults (the working folder as build folder) and the given
// fields changed.
inline zol::CIInfo record(const std::string& service, std::initializer_list<std::pair<Field, std::string>> fields) {
    zol::CIInfo info(service);
    for (const auto& [field, value] : fields) info.*field = value;
    return info;
}

// Every field by name, so a failed comparison shows which one differs.
inline std::vector<std::pair<std::string, std::string>> fields(const zol::CIInfo& info) {
    return {{"service", info.service},       {"buildNumber", info.buildNumber}, {"buildUrl", info.buildUrl},
            {"apiUrl", info.apiUrl},         {"commit", info.commit},           {"repoName", info.repoName},
            {"branch", info.branch},         {"tag", info.tag},                 {"prNumber", info.prNumber},
            {"prRepoName", info.prRepoName}, {"prBranch", info.prBranch},       {"provider", info.provider},
            {"buildDir", info.buildDir},     {"workspace", info.workspace}};
}

}  // namespace citest
