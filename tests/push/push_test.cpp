#include "push/push.h"

#include "config/config.h"
#include "files/process_identity.h"
#include "server/space_session.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace fs = boost::filesystem;

namespace {

class PushToFile : public testing::Test {
protected:
    vxtest::TempDir dir;
    vxtest::ScopedEnv env;
    zol::PushRequest request;
    std::unique_ptr<zol::Config> config;
    std::ostringstream out;
    std::streambuf* saved = nullptr;

    void SetUp() override {
        env.set("HOME", dir.path().string()).set("XDG_CONFIG_HOME", dir.path().string()).set("TMPDIR", dir.path().string());
        config = std::make_unique<zol::Config>(nullptr);
        saved = std::cout.rdbuf(out.rdbuf());
    }
    void TearDown() override { std::cout.rdbuf(saved); }

    fs::path reportFile() const { return dir.path() / ("vorlandix.result-" + zol::processIdString() + ".xml"); }
};

TEST_F(PushToFile, UrlNamingTheReportFileItselfKeepsIt) {
    const fs::path input = dir.write("in/r.xml", "<reporter product_version='x' schema_version='1.0'/>");
    zol::SpaceSession session(*config, "file://" + reportFile().string(), false);
    request.entries = {input.string()};
    zol::PushMessages messages(std::cout);
    zol::runPush(session, request, messages);
    ASSERT_TRUE(fs::is_regular_file(reportFile())) << out.str();
    EXPECT_NE(out.str().find("  " + reportFile().string() + "\n"), std::string::npos) << out.str();
    // A copy into the temporary folder leaves the Environment annotation out.
    EXPECT_EQ(vxtest::readFile(reportFile()).find("Environment-"), std::string::npos);
}

TEST_F(PushToFile, CopyElsewhereKeepsTheEnvironmentAndRemovesTheTemporaryFile) {
    const fs::path input = dir.write("in/r.xml", "<reporter product_version='x' schema_version='1.0'/>");
    const fs::path target = dir.path() / "out" / "copy.xml";
    fs::create_directories(target.parent_path());
    zol::SpaceSession session(*config, "file://" + target.string(), false);
    request.entries = {input.string()};
    zol::PushMessages messages(std::cout);
    zol::runPush(session, request, messages);
    EXPECT_FALSE(fs::exists(reportFile()));
    EXPECT_NE(vxtest::readFile(target).find("Environment-" + zol::environmentId()), std::string::npos);
}

TEST_F(PushToFile, NothingToAggregateStillWritesTheFile) {
    const fs::path target = dir.path() / "empty.xml";
    zol::SpaceSession session(*config, "file://" + target.string(), false);
    request.entries = {};
    zol::PushMessages messages(std::cout);
    zol::runPush(session, request, messages);
    EXPECT_TRUE(fs::is_regular_file(target));
}

}  // namespace
