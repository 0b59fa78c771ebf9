// Sets or unsets environment variables for one test and restores the old values afterwards.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxtest {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    ScopedEnv& set(const std::string& name, const std::string& value);
    ScopedEnv& unset(const std::string& name);
    // Unsets every proxy variable libcurl reads, so that requests to 127.0.0.1 go straight there.
    ScopedEnv& withoutProxies();
    // Unsets every variable but PATH, HOME, TMPDIR, the locale and the sanitizer options, so
    // that no CI service's variables (the run may happen inside one) and no git settings reach
    // the code under test.
    ScopedEnv& withoutCI();

private:
    void remember(const std::string& name);
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vxtest
