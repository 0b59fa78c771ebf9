#include "server/credentials.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

class CredentialSources : public testing::Test {
protected:
    vxtest::TempDir home;
    std::string savedHome;

    void SetUp() override {
        savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home.path().c_str(), 1);
        unsetenv("VORLANDIX_TOKEN");
    }
    void TearDown() override {
        setenv("HOME", savedHome.c_str(), 1);
        unsetenv("VORLANDIX_TOKEN");
    }
    static std::string loginName() { return ::getpwuid(::geteuid())->pw_name; }
};

TEST_F(CredentialSources, UrlUserWinsOverEverything) {
    setenv("VORLANDIX_TOKEN", "tok:en", 1);
    home.write(".netrc", "machine srv login a password b\n");
    const zol::Credentials c = zol::chooseCredentials("alice", "pw", "srv", std::string("api"));
    EXPECT_EQ(c.text(), "alice:pw");
}

TEST_F(CredentialSources, TokenSplitsAtTheFirstColon) {
    setenv("VORLANDIX_TOKEN", "bot:pa:ss", 1);
    EXPECT_EQ(zol::chooseCredentials("", "urlpw", "srv", std::string("api")).text(), "bot:pa:ss");
    setenv("VORLANDIX_TOKEN", "justname", 1);
    EXPECT_EQ(zol::chooseCredentials("", "urlpw", "srv", std::nullopt).text(), "justname:");
    setenv("VORLANDIX_TOKEN", "", 1);
    EXPECT_EQ(zol::chooseCredentials("", "urlpw", "srv", std::string("api")).text(), ":");
}

TEST_F(CredentialSources, CiApiKeyAsBuildBot) {
    EXPECT_EQ(zol::chooseCredentials("", "", "srv", std::string("https://ci/api")).text(), "build-bot:https://ci/api");
}

TEST_F(CredentialSources, LoginNameWithoutNetrcEntry) {
    EXPECT_EQ(zol::chooseCredentials("", "", "srv", std::nullopt).text(), loginName() + ":");
    home.write(".netrc", "machine other login a password b\n  machine srv login c\nmachine srv:8080\n");
    EXPECT_EQ(zol::chooseCredentials("", "", "srv:8080", std::nullopt).text(), loginName() + ":");
    EXPECT_EQ(zol::chooseCredentials("", "", "srv", std::nullopt).text(), loginName() + ":");
}

TEST_F(CredentialSources, NetrcEntryLeavesItToTheTransport) {
    struct NetrcCase {
        const char* content;
        const char* host;
        bool names;
    };
    const NetrcCase cases[] = {
        {"machine srv login u password p\n", "srv", true},
        {"machine srv\n  login u\n  password p\n", "srv", true},
        {"machine srv login u\n", "srv:8443", true},
        {"machine srv:8443 login u\n", "srv:8443", false},
        {"machine SRV login u\n", "srv", false},
        {" machine srv login u\n", "srv", false},
        {"default login u password p\n", "srv", false},
    };
    for (const NetrcCase& c : cases) {
        SCOPED_TRACE(c.content);
        home.write(".netrc", c.content);
        EXPECT_EQ(zol::netrcNamesHost(c.host), c.names);
        if (c.names) {
            EXPECT_EQ(zol::chooseCredentials("", "", c.host, std::nullopt).text(), ":");
        }
    }
}

}  // namespace
