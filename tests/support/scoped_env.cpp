/*
 * Changes the process's environment and records each variable's former value, or its absence, just
 * before the change. The destructor plays these records back. The environment is shared by all
 * threads, so none should read it during a change.
 */
#include "support/scoped_env.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace vxtest {

ScopedEnv::~ScopedEnv() {
    // Newest first, so that the oldest record wins: for an unset variable set to 1 and then 2,
    // this restores 1 and then unsets it, where the other order would leave 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void ScopedEnv::remember(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
}

ScopedEnv& ScopedEnv::set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
    return *this;
}

ScopedEnv& ScopedEnv::unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
    return *this;
}

ScopedEnv& ScopedEnv::withoutProxies() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        unset(name);
    return *this;
}

ScopedEnv& ScopedEnv::withoutCI() {
    // The names are copied out before the first removal, as unsetting while walking `environ`
    // would shift its entries.
    for (const std::string& name : runnerVariables()) unset(name);
    return *this;
}

std::vector<std::string> runnerVariables() {
    static const std::string_view kKept[] = {"PATH",         "HOME",         "TMPDIR",        "LANG",
                                             "LC_ALL",       "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
                                             "TSAN_OPTIONS"};
    std::vector<std::string> names;
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        const std::string name = equals ? std::string(*entry, static_cast<std::size_t>(equals - *entry)) : std::string(*entry);
        bool kept = false;
        for (std::string_view keep : kKept) kept = kept || name == keep;
        if (!kept) names.push_back(name);
    }
    return names;
}

}  // namespace vxtest
