// The built client run as a process: help, version, NAME=VALUE, config, exit statuses.
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

const std::string kWebLine = "For more information about Vorlandix, visit https://www.vorlandix.com.\n";

const std::string kGeneralHelp =
    "\n"
    "Usage: vorlandix [--version] [--help] <command> [<args>]\n"
    "\n"
    "Commands: \n"
    "  config\tGet and set default global options.\n"
    "  push\t\tPush existing result file(s) to a Space. (default)\n"
    "\n"
    "See 'vorlandix help <command>' to read about a specific command.\n"
    "\n" +
    kWebLine;

const std::string kConfigHelp =
    "\n"
    "Get and set default global options.\n"
    "\n"
    "Usage: vorlandix config [<option-name> [<value>]]\n"
    "  <option-name>\n"
    "      One of the following global options:\n"
    "        url     : absolute URL formatted as [credentials@]domain[/project[/space]]\n"
    "        project : project name\n"
    "        space   : space name\n"
    "  <value>\n"
    "      The option's value. When omitted will print the current.\n"
    "\n" +
    kWebLine;

const std::string kVersion =
    "Vorlandix Client, version 2.20.8207774381\n"
    "Copyright (c) Vorlandix developers. All rights reserved.\n";

// A private home, configuration and temporary folder for every test; no CI variables.
class CommandLine : public testing::Test {
protected:
    CommandLine() {
        fs::create_directories(home());
        fs::create_directories(tmp());
    }

    fs::path home() const { return dir_.path() / "home"; }
    fs::path tmp() const { return dir_.path() / "tmp"; }
    fs::path configFile() const { return home() / ".config/vorlandix/config"; }

    std::vector<std::string> environment(std::vector<std::string> extra = {}) const {
        std::vector<std::string> env{"HOME=" + home().string(), "TMPDIR=" + tmp().string(), "PATH=/usr/bin:/bin"};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    vxtest::ProgramResult run(const std::vector<std::string>& arguments, std::vector<std::string> extra = {}) const {
        return vxtest::runProgram(VX_CLIENT_BINARY, arguments, environment(std::move(extra)));
    }

    vxtest::TempDir dir_;
};

std::string failure(const std::string& message) {
    return "\nUnable to proceed. " + message + "\n";
}

TEST_F(CommandLine, GeneralHelp) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"help"}, {"--help"}, {"-h"}, {"ONLY_NAME=value"}, {"A_B=1", "help", "C_D=2"}}) {
        const auto result = run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, kGeneralHelp);
        EXPECT_EQ(result.err, "");
    }
    EXPECT_FALSE(fs::exists(configFile()));  // help comes before the configuration
}

TEST_F(CommandLine, HelpTopics) {
    EXPECT_EQ(run({"help", "config"}).out, kConfigHelp);
    EXPECT_EQ(run({"--help", "config"}).out, kConfigHelp);
    EXPECT_EQ(run({"config", "--help"}).out, kConfigHelp);

    const auto push = run({"help", "push"});
    EXPECT_EQ(push.status, 0);
    EXPECT_EQ(push.out.rfind("\nPush existing result file(s) to a Space.\n\nUsage: vorlandix push [options] [<files>] "
                             "[<url>]\n  --repo arg\n",
                             0),
              0u)
        << push.out;
    for (const char* text : {"  -c [ --command ] arg\n", "  --dry \n", "  --verbose \n", "  <files>\n", "  <url>\n",
                             "        finish : completes an existing partial result set.\n"})
        EXPECT_NE(push.out.find(text), std::string::npos) << text;
    EXPECT_EQ(push.out.find("--metrics"), std::string::npos);
    EXPECT_EQ(push.out.find("--timeout"), std::string::npos);
    EXPECT_EQ(push.out.substr(push.out.size() - kWebLine.size() - 1), "\n" + kWebLine);
    EXPECT_EQ(run({"help", "publish"}).out, push.out);
    EXPECT_EQ(run({"--help", "push"}).out, push.out);

    const auto help = run({"help", "run"});
    EXPECT_EQ(help.out.rfind("\nRun a schema file and push the results to a Space.\n\nUsage: vorlandix run [options] "
                             "<url>\n  -o [ --output ] arg\n",
                             0),
              0u)
        << help.out;
    for (const char* text : {"  -p [ --push ] arg (=full)\n", "  --timeout arg (=0)\n",
                             "        no     : do not upload.\n", "        file://host/path/to/schemafile[#/path-to]\n"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;

    const auto other = run({"help", "nothing"});
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.out, "\n\n" + kWebLine);
}

TEST_F(CommandLine, VersionWinsOverHelpAndCommands) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--version"}, {"-v"}, {"version"}, {"--help", "--version"}, {"config", "url", "--version"},
             {"version", "A_B=1"}}) {
        const auto result = run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, kVersion);
    }
    EXPECT_FALSE(fs::exists(configFile()));
}

TEST_F(CommandLine, OptionErrorsEndWithStatus2) {
    struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unrecognised option '--bogus'"},
        {{"--verb", "x.xml"}, "unrecognised option '--verb'"},  // no abbreviations
        {{"--Dry"}, "unrecognised option '--Dry'"},            // names are case-sensitive
        {{"run", "--timeout=soon"}, "the argument ('soon') for option '--timeout' is invalid"},
        {{"--help=x"}, "option '--help' does not take any arguments"},
        {{"push", "--repo"}, "the required argument for option '--repo' is missing"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_EQ(result.err, failure(c.message));
    }
    EXPECT_EQ(run({"-hv"}).status, 2);  // short options are not grouped
}

TEST_F(CommandLine, FailureLinePointsToTheWebSiteInCI) {
    const auto result = run({"--bogus"}, {"CI="});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, failure("unrecognised option '--bogus'") + kWebLine);
}

TEST_F(CommandLine, FailureMessagesMaskCredentials) {
    const auto result = run({"run", "--timeout", "https://user:secret@h/p"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, failure("the argument ('https://********@h/p') for option '--timeout' is invalid"));
}

TEST_F(CommandLine, ConfigSetsAndPrintsTheServer) {
    auto result = run({"config", "url", "https://someone:secret@results.example:8443/proj/space/sub"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, " domain: https://********@results.example:8443\n project: proj\n space: space/sub\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(vxtest::readFile(configFile()),
              "remote.domain=https://someone:secret@results.example:8443\nremote.project=proj\n"
              "remote.space=space/sub\n");
    struct stat status {};
    ASSERT_EQ(::stat(configFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    for (const auto& arguments : std::vector<std::vector<std::string>>{{"config"}, {"config", "url"}}) {
        result = run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, " domain: https://********@results.example:8443\n project: proj\n space: space/sub\n");
    }

    result = run({"config", "space", "other/nested"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, " domain: https://********@results.example:8443\n project: proj\n space: other/nested\n");
    EXPECT_EQ(run({"config", "project", "p2"}).out,
              " domain: https://********@results.example:8443\n project: p2\n space: other/nested\n");
}

TEST_F(CommandLine, ConfigRefusals) {
    struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"config", "a", "b", "c"}, "Invalid number of arguments specified. See 'vorlandix help config'."},
        {{"config", "domain", "https://h"}, "Invalid option name specified. See 'vorlandix help config'."},
        {{"config", "X=1"}, "Invalid option name specified. See 'vorlandix help config'."},
        {{"config", "project", "a/b"}, "Invalid option value specified. See 'vorlandix help config'."},
        {{"config", "url", "https://h/p?add"}, "Invalid option value specified. See 'vorlandix help config'."},
        {{"config", "url", "file:///tmp/x"}, "Invalid option value specified. See 'vorlandix help config'."},
    };
    for (const auto& c : cases) {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, failure(c.message));
    }
    EXPECT_EQ(vxtest::readFile(configFile()), "");  // created, never written
}

TEST_F(CommandLine, NameValueArgumentsBecomeEnvironmentVariables) {
    fs::create_directories(dir_.path() / "xdg");
    const auto result = run({"XDG_CONFIG_HOME=" + (dir_.path() / "xdg").string(), "config", "space", "s"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(vxtest::readFile(dir_.path() / "xdg/vorlandix/config"), "remote.space=s\n");
    EXPECT_FALSE(fs::exists(configFile()));
}

TEST_F(CommandLine, UnusableConfigurationFolderFallsBackToTheTemporaryFolder) {
    dir_.write("home/.config", "a file in the way");
    const auto result = run({"config", "space", "s"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(vxtest::readFile(tmp() / "vorlandix.cfg"), "remote.space=s\n");
}

// Without a file to keep them in, settings last for the run: config still ends well and quietly.
TEST_F(CommandLine, ConfigGoesOnWhenNothingCanBeSaved) {
    dir_.write("home/.config", "a file in the way");
    const auto planted = dir_.write("planted", "");
    fs::create_symlink(planted, tmp() / "vorlandix.cfg");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"fallback_is_a_link", {"config", "project", "x"}},
        {"no_writable_folder", {"HOME=/proc", "XDG_CONFIG_HOME=/proc", "TMPDIR=/proc", "config", "project", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run(c.arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, " project: x\n");
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(vxtest::readFile(planted), "");
}

// Pushes that cannot succeed (nothing listens on port 1) show how the command status is kept.
TEST_F(CommandLine, PushEndsWithTheCommandStatusOrTwo) {
    const std::string url = "http://127.0.0.1:1/p/s";
    struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"-c", "exit 3", url}, 3},
        {{"--command", "exit 0", url}, 2},
        {{"push", "--command=exit 7", url}, 7},
        {{"publish", url}, 2},
        {{url}, 2},
        {{"-c", "kill -KILL $$", url}, 255},
    };
    for (const auto& c : cases) {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments[0] << " " << c.arguments[1];
        EXPECT_EQ(result.err.rfind("\nUnable to proceed. ", 0), 0u) << result.err;
    }
}

TEST_F(CommandLine, CommandSeesNameValueVariablesAndSharesTheOutput) {
    const auto result = run({"-c", "echo \"[$VX_GREETING]\"", "VX_GREETING=hello there", "http://127.0.0.1:1/p/s"});
    EXPECT_EQ(result.out.rfind("[hello there]\n", 0), 0u) << result.out;
    EXPECT_EQ(result.status, 2);
}

// Lines of a thousand words and more, as an unquoted pattern over a folder of reports gives:
// options and NAME=VALUE words anywhere keep their meaning, every entry is taken in its order,
// and the variables reach the command, the last of a name winning over earlier ones and over
// the environment.
TEST_F(CommandLine, LongLinesKeepTheirMeaning) {
    constexpr int kEntries = 1000;
    const std::string command = "echo \"[$VX_SHOWN|$VX_OLD]\"";
    const struct {
        const char* name;
        int every;                        // an option and variables after every this many entries
        std::vector<std::string> before;  // words before the entries
        std::vector<std::string> after;   // words after them
        bool terminated;                  // after "--", words like options are entries
    } cases[] = {
        {"options_after_the_entries", kEntries, {"push"}, {"--dry", "-c", command}, false},
        {"options_among_the_entries", 7, {"--dry"}, {"-c", command}, false},
        {"entries_after_the_terminator", 500, {"-c", command, "--dry", "--"}, {"--verbose"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.before;
        std::string errors;
        const auto entry = [&](const std::string& word) {
            arguments.push_back(word);
            errors += "Error: non-existing result file \"" + word + "\" specified!\n";
        };
        std::string shown;
        for (int i = 0; i < kEntries; ++i) {
            entry("missing-" + std::to_string(i) + ".xml");
            if ((i + 1) % c.every) continue;
            shown = std::to_string(i);
            arguments.insert(arguments.end(), {"VX_SHOWN=" + shown, "VX_OLD=new", "VX_WORD_" + shown + "=x"});
            if (c.terminated) entry("--link=codecov");
            else arguments.push_back("--link=codecov");
        }
        for (const auto& word : c.after) {
            if (c.terminated) entry(word);
            else arguments.push_back(word);
        }
        arguments.push_back("https://127.0.0.1:1/p/s");

        const auto result = run(arguments, {"VX_OLD=old"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), "[" + shown + "|new]\n");
        std::string shownErrors;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("Error: ")) shownErrors += line + "\n";
        const auto from = std::mismatch(shownErrors.begin(), shownErrors.end(), errors.begin(), errors.end());
        EXPECT_TRUE(shownErrors == errors) << "shown: " << std::string(from.first, shownErrors.end()).substr(0, 200)
                                           << "\nexpected: " << std::string(from.second, errors.end()).substr(0, 200);
    }
}

TEST_F(CommandLine, RunTakesAtMostOneArgument) {
    const auto result = run({"run", "file:///a.xml", "file:///b.xml"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, failure("Invalid number of arguments specified. See 'vorlandix help run'."));
}

TEST_F(CommandLine, StartUpPathWithoutAnyPath) {
    std::vector<std::string> env{"HOME=" + home().string(), "TMPDIR=" + tmp().string()};
    if (const char* asan = std::getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + asan);
    const auto result = vxtest::runProgram(
        VX_CLIENT_BINARY, {"-c", "echo \"$PATH\"; echo \"$GAVREL_DIR\"", "http://127.0.0.1:1/p/s"}, env);
    const fs::path binFolder = fs::path(VX_CLIENT_BINARY).parent_path();
    EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1),
              binFolder.lexically_normal().string() + ":/bin:/usr/bin\n");
    EXPECT_NE(result.out.find("\n" + binFolder.parent_path().lexically_normal().string() + "\n"), std::string::npos)
        << result.out;
}

TEST_F(CommandLine, StartUpPathWithTheRunnerFolder) {
    const std::string script = "echo \"$PATH\"; echo \"$HTTP_PROXY|$HTTPS_PROXY\"";
    auto result = run({"-c", script, "http://127.0.0.1:1/p/s"},
                      {"GAVREL_DIR=/opt/gavrel/./tools/../", "HTTPS_PROXY=http://127.0.0.1:9"});
    EXPECT_EQ(result.out, "/opt/gavrel/bin:/usr/bin:/bin\nhttp://127.0.0.1:9|http://127.0.0.1:9\n");

    result = vxtest::runProgram(VX_CLIENT_BINARY, {"-c", script, "http://127.0.0.1:1/p/s"},
                                {"HOME=" + home().string(), "PATH=/usr/bin:/opt/gavrel/bin:/bin",
                                 "GAVREL_DIR=/opt/gavrel", "HTTP_PROXY=http://127.0.0.1:8"});
    EXPECT_EQ(result.out, "/usr/bin:/opt/gavrel/bin:/bin\nhttp://127.0.0.1:8|http://127.0.0.1:8\n");
}

}  // namespace
