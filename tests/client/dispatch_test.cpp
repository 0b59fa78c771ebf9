#include "client/client.h"
#include "client/options.h"
#include "client/startup.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = boost::filesystem;

namespace {

TEST(PushUrlArgument, DecidesBetweenUrlAndEntry) {
    vxtest::TempDir dir;
    const std::string existing = dir.write("results", "<x/>").string();
    const std::string existingXml = dir.write("r.xml", "<x/>").string();
    struct {
        std::string argument;
        bool isUrl;
    } cases[] = {
        {"https://h/p/s", true},
        {"http://h/p/s", true},
        {"file:out.xml", true},
        {"FILE:out.xml", true},        // a scheme in any letter case
        {"HTTPS://h/p/r.xml", true},
        {"results.xml", false},        // names an entry, missing or not
        {"RESULTS.XML", false},
        {"results", true},             // no such file: a space relative to the default
        {"proj/space?add", true},
        {"#build.7", true},
        {"dir/r.xml?x", true},
        {existing, false},             // an existing file without extension
        {existingXml, false},
        {"[folder]r.json", false},
        {"@list.txt", false},
        {"+attachment.log", false},
        {"reports/*.json", false},
        {"https://h/*", false},
        {"r.json{meta}", false},
        {"https://h/p{x}", false},
        {" https://h/p", false},       // surrounding blanks
        {"https://h/p\t", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(zol::isPushUrlArgument(c.argument), c.isUrl) << "'" << c.argument << "'";
}

TEST(NameValueArguments, OnlyWholeNamesOfTwoCharactersOrMore) {
    vxtest::ScopedEnv env;
    env.unset("VX_A").unset("_B").unset("X");
    std::vector<std::string> words{"push", "VX_A=1=2", "X=1", "r.xml", "_B=", "9A=x", "a-b=c", "VX_A=last"};
    zol::applyNameValueArguments(words);
    EXPECT_EQ(words, (std::vector<std::string>{"push", "X=1", "r.xml", "9A=x", "a-b=c"}));
    ASSERT_NE(std::getenv("VX_A"), nullptr);
    EXPECT_STREQ(std::getenv("VX_A"), "last");
    ASSERT_NE(std::getenv("_B"), nullptr);
    EXPECT_STREQ(std::getenv("_B"), "");
    EXPECT_EQ(std::getenv("X"), nullptr);
}

TEST(ExecutablePath, IsTheRunningProgram) {
    const std::string path = zol::executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::path(path).is_absolute());
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

TEST(Options, ParsingStyle) {
    const zol::OptionTables tables;
    const char* argv[] = {"vorlandix", "-cexit 1", "--push=add#n", "-o", "out.xml", "--link", "a", "--link=b",
                          "word", "--dry", "last"};
    const auto options = zol::parseCommandLine(std::size(argv), argv, tables);
    EXPECT_EQ(options["command"].as<std::string>(), "exit 1");
    EXPECT_EQ(options["push"].as<std::string>(), "add#n");
    EXPECT_FALSE(options["push"].defaulted());
    EXPECT_EQ(options["output"].as<std::string>(), "out.xml");
    EXPECT_EQ(options["link"].as<std::vector<std::string>>(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(options["nameless"].as<std::vector<std::string>>(), (std::vector<std::string>{"word", "last"}));
    EXPECT_EQ(options.count("dry"), 1u);
    EXPECT_EQ(options.count("metrics"), 0u);
    EXPECT_EQ(options["timeout"].as<std::uint32_t>(), 0u);
}

TEST(Options, PushRequestTakesTheSwitchesAndTexts) {
    const zol::OptionTables tables;
    const char* argv[] = {"vorlandix", "push", "--dry", "--link", "a@codecov", "--build-times", "1:2", "--message", "night"};
    const auto options = zol::parseCommandLine(std::size(argv), argv, tables);
    const zol::PushRequest request = zol::pushRequest(options, "?add", {"r.xml"});
    EXPECT_TRUE(request.dry);
    EXPECT_FALSE(request.metrics);
    EXPECT_FALSE(request.verbose);
    EXPECT_EQ(request.url, "?add");
    EXPECT_EQ(request.entries, (std::vector<std::string>{"r.xml"}));
    EXPECT_EQ(request.links, (std::vector<std::string>{"a@codecov"}));
    EXPECT_EQ(request.buildTimes, std::optional<std::string>("1:2"));
    EXPECT_EQ(request.message, "night");
    EXPECT_TRUE(request.repo.empty());
}

TEST(RunPushTarget, ModesBecomeQueries) {
    const zol::OptionTables tables;
    struct {
        std::vector<const char*> arguments;
        std::string target;
    } cases[] = {
        {{}, "?full"},
        {{"--push=full"}, "?full"},
        {{"-p", "add#nightly"}, "?add#nightly"},
        {{"--push", " finish "}, "? finish "},
        {{"--push", "no"}, "?no"},
        {{"--push", "https://h/p/s?finish"}, "https://h/p/s?finish"},
        {{"--push", "other/space"}, "other/space"},
        {{"--push", "adding"}, "adding"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"vorlandix", "run"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto options = zol::parseCommandLine(static_cast<int>(argv.size()), argv.data(), tables);
        EXPECT_EQ(zol::runPushTarget(options), c.target);
    }
}

}  // namespace
