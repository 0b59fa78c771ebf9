#include "server/server.h"
#include "server/space_session.h"

#include "config/config.h"
#include "support/fake_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "system/error.h"

#include <boost/program_options.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace po = boost::program_options;

namespace {

using vxtest::Answer;

po::variables_map parseOptions(std::vector<const char*> args) {
    po::options_description description;
    description.add_options()("dry", "")("metrics", "");
    args.insert(args.begin(), "vorlandix");
    po::variables_map options;
    po::store(po::parse_command_line(static_cast<int>(args.size()), args.data(), description), options);
    po::notify(options);
    return options;
}

class SpaceConnection : public testing::Test {
protected:
    vxtest::TempDir home;
    vxtest::ScopedEnv env;
    vxtest::FakeServer fake;
    std::unique_ptr<zol::Config> config;
    po::variables_map options = parseOptions({});

    void SetUp() override {
        env.withoutProxies().set("HOME", home.path().string()).set("XDG_CONFIG_HOME", home.path().string());
        env.unset("VORLANDIX_TOKEN");
        config = std::make_unique<zol::Config>(nullptr);
        ASSERT_TRUE(config->set("url", fake.url("/proj/team")));
        fake.on("GET", "/api/projects/*", Answer::json(200, R"({"id":12,"latest_result_set_id":null})"));
    }

    std::string failure(const std::string& url) {
        try {
            zol::SpaceSession session(*config, url, options.count("dry") != 0);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }
};

TEST_F(SpaceConnection, LooksTheConfiguredSpaceUp) {
    zol::SpaceSession session(*config, "?add#nightly", options.count("dry") != 0);
    ASSERT_TRUE(session.server);
    EXPECT_EQ(session.spaceJson, R"({"id":12,"latest_result_set_id":null})");
    EXPECT_EQ(session.project(), "proj");
    EXPECT_EQ(session.space(), "team");
    EXPECT_EQ(session.url.fragment, "nightly");
    ASSERT_EQ(fake.requestCount(), 1u);
    EXPECT_EQ(fake.lastRequest().target, "/api/projects/proj/spaces/team");
}

TEST_F(SpaceConnection, NestedSpaceIsOneEscapedPiece) {
    zol::SpaceSession session(*config, "proj/team/unit", options.count("dry") != 0);
    EXPECT_EQ(fake.lastRequest().target, "/api/projects/proj/spaces/team%2Funit");
}

TEST_F(SpaceConnection, StartWithAStoredBuildAsksForIt) {
    config->values["ci.build"] = "42";
    zol::SpaceSession start(*config, "?start", options.count("dry") != 0);
    EXPECT_EQ(fake.lastRequest().queryValue("ci_build"), "42");
    zol::SpaceSession full(*config, "?full", options.count("dry") != 0);
    EXPECT_EQ(fake.lastRequest().target, "/api/projects/proj/spaces/team");
}

TEST_F(SpaceConnection, FailedLookupsNameSpaceProjectAndServer) {
    const std::string prefix = "Unable to access \"team\" space in \"proj\" project at Vorlandix (" + fake.url() +
                               ") with specified credentials. ";
    fake.on("GET", "/api/projects/*", Answer::json(200, R"({"name":"team"})"));
    EXPECT_EQ(failure(""), prefix + "Invalid server response - empty Space ID returned.");
    fake.on("GET", "/api/projects/*", Answer::withStatus(404));
    EXPECT_EQ(failure(""), prefix + "HTTP GET failed: [404] The client request contains bad syntax or cannot be fulfilled.");
    fake.on("GET", "/api/projects/*", Answer::json(401, R"({"message":"Bad credentials"})"));
    EXPECT_EQ(failure(""), prefix + "HTTP GET failed: [401] Bad credentials");
    fake.on("GET", "/api/projects/*", Answer::withStatus(200, "<html/>", "text/html"));
    EXPECT_EQ(failure(""), prefix + "Invalid server response.");
}

TEST_F(SpaceConnection, ErrorsShowNoCredentials) {
    fake.on("GET", "/api/projects/*", Answer::withStatus(403));
    const std::string url = "http://bob:hunter2@127.0.0.1:" + std::to_string(fake.port()) + "/proj/team";
    const std::string text = failure(url);
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(fake.lastRequest().header("Authorization"), "Basic Ym9iOmh1bnRlcjI=");
}

TEST_F(SpaceConnection, FileUrlsAndDryRunsSendNothing) {
    zol::SpaceSession file(*config, "file:///tmp/out.xml", options.count("dry") != 0);
    EXPECT_FALSE(file.server);
    EXPECT_TRUE(file.isFile());
    options = parseOptions({"--dry"});
    zol::SpaceSession dry(*config, "", options.count("dry") != 0);
    EXPECT_FALSE(dry.server);
    EXPECT_TRUE(dry.dry);
    EXPECT_EQ(fake.requestCount(), 0u);
}

TEST_F(SpaceConnection, UnusableUrls) {
    EXPECT_EQ(failure("https://h/p/s?add/x"), "Invalid URL specified. See 'vorlandix help'.");
    // Without a configured server a relative text cannot be completed.
    config->values.clear();
    EXPECT_EQ(failure("proj/team"), "Invalid URL specified. See 'vorlandix help'.");
    EXPECT_EQ(failure("ftp://h/p/s"), "Invalid URL specified. See 'vorlandix help'.");
    EXPECT_EQ(failure("https://h/p/s?add/x"), "Invalid URL specified. See 'vorlandix help'.");
    EXPECT_EQ(fake.requestCount(), 0u);
}

}  // namespace
