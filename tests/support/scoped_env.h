// Sets or unsets environment variables for one test and restores the old values afterwards.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxtest {

// The folders of the system's own programs, the PATH every test runs with.
inline constexpr const char* kSystemPath = "/usr/local/bin:/usr/bin:/bin";

// The variables of this process that no test may depend on: every one but PATH, HOME, TMPDIR,
// the locale and the sanitizer options. The run may happen inside a CI service, behind a proxy
// or with a token or git settings of the runner's own.
std::vector<std::string> runnerVariables();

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
