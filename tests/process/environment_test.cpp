#include "process/environment.h"

#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> environmentNames() {
    std::vector<std::string> names;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        names.push_back(text.substr(0, text.find('=')));
    }
    return names;
}

// The result is that of one setenv() per variable, in order: a name already set keeps its place
// and holds its last value, each new name is added once, at the end, in the order first given.
TEST(SetEnvironmentVariables, AsOneSetenvEachWould) {
    vxtest::ScopedEnv env;
    env.set("VX_SET_BEFORE", "old").set("VX_ALSO_BEFORE", "old");
    std::map<std::string, std::string> expected{{"VX_SET_BEFORE", "old"}, {"VX_ALSO_BEFORE", "old"}};
    Variables variables;
    std::vector<std::string> added;
    for (int i = 0; i < 600; ++i) {
        const std::string name = "VX_MANY_" + std::to_string(i % 200);
        if (i < 200) {
            env.unset(name);
            added.push_back(name);
        }
        variables.emplace_back(name, "value " + std::to_string(i));
        if (i % 7 == 0) variables.emplace_back("VX_SET_BEFORE", "=" + std::to_string(i));
    }
    variables.emplace_back("VX_ALSO_BEFORE", "");
    for (const auto& [name, value] : variables) expected[name] = value;
    const std::vector<std::string> before = environmentNames();

    zol::setEnvironmentVariables(variables);

    std::vector<std::string> after = environmentNames();
    ASSERT_EQ(after.size(), before.size() + added.size());
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + before.size()), before);
    EXPECT_EQ(std::vector<std::string>(after.begin() + before.size(), after.end()), added);
    for (const auto& [name, value] : expected) {
        ASSERT_NE(std::getenv(name.c_str()), nullptr) << name;
        EXPECT_EQ(std::getenv(name.c_str()), value) << name;
    }
}

}  // namespace
