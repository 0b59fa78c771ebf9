// The secrets of the command line's words: overwritten where other users read them, after the
// parse took what it needs.
#include "client/command_line_secrets.h"
#include "client/options.h"
#include "credentials/run_secrets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words as main receives them: writable, one after another.
class ArgumentWords {
public:
    explicit ArgumentWords(const std::vector<std::string>& words) {
        words_.push_back("vorlandix");
        words_.insert(words_.end(), words.begin(), words.end());
        for (std::string& word : words_) pointers_.push_back(word.data());
    }
    int count() const { return static_cast<int>(pointers_.size()); }
    char** values() { return pointers_.data(); }
    std::string word(int index) const { return pointers_[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

TEST(CommandLineSecrets, PasswordsAndTokensAreOverwrittenInTheirWords) {
    struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"http://alice:ArgvSecret5@h:81/p/s", "http://alice:***********@h:81/p/s"},
        {"http://TOKEN42@h/p/s?add#n", "http://*******@h/p/s?add#n"},
        {"bob:pw@h.example/p/s", "bob:**@h.example/p/s"},
        {"--repo=svn:https://u:pw?x@h/r", "--repo=svn:https://u:****@h/r"},
        {"+https://bob:Pass phrase@h/f.txt", "+https://bob:***********@h/f.txt"},
        {"notes.txt{https://m:pw9@h/}", "notes.txt{https://m:***@h/}"},
        {"VORLANDIX_TOKEN=tok_9f8e", "VORLANDIX_TOKEN=********"},
        {"VORLANDIX_TOKEN=bot:pa:ss", "VORLANDIX_TOKEN=bot:*****"},
        {"report.xml", "report.xml"},
        {"@list.txt", "@list.txt"},
        {"[unit]build/*.xml", "[unit]build/*.xml"},
        {"https://h/p/s", "https://h/p/s"},
    };
    for (const auto& c : cases) {
        ArgumentWords words({c.given});
        zol::hideCommandLineSecrets(words.count(), words.values(), {{"bob:pw@h.example/p/s"}, {}, {}});
        EXPECT_EQ(words.word(1), c.shown) << c.given;
        EXPECT_EQ(words.word(0), "vorlandix");
    }
}

// Only a word the parse found to be a server address may leave out its scheme: file names keep
// every ':' and '@', and a user name beside a password stays. The repository word is read as the
// push reads it: an svn repository address is a server word, so its password is a secret of the
// run; a local path and any other repository type keep every ':' and '@'.
TEST(CommandLineSecrets, FileNamesAndUserNamesAreKept) {
    const std::string address = "ci:Hv6nB2mX9cL4@h.example/p/s?full#nightly-2024-01-01T10:00:00";
    const zol::ParsedSecretWords parsed{{address, "push:Ws8pQ3@h.example/p/s"},
                                        {"Lk9vT2@codecov"},
                                        {"svn:sv:Rq7pW3xZ@127.0.0.1:1/repo", "svn:/srv/svn/a:b@c", "git:sv:pw@h/x"}};
    struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"missing@firefox.xml", "missing@firefox.xml"},
        {"logs/run-2024-01-01T10:00:00@ci-host.xml", "logs/run-2024-01-01T10:00:00@ci-host.xml"},
        {"build:results@firefox.xml", "build:results@firefox.xml"},
        {"ci:Hv6nB2mX9cL4@h.example/p/s?full#nightly-2024-01-01T10:00:00",
         "ci:************@h.example/p/s?full#nightly-2024-01-01T10:00:00"},
        {"--push=push:Ws8pQ3@h.example/p/s", "--push=push:******@h.example/p/s"},
        {"-ppush:Ws8pQ3@h.example/p/s", "-ppush:******@h.example/p/s"},
        {"--link=Lk9vT2@codecov", "--link=******@codecov"},
        {"Lk9vT2@codecov", "******@codecov"},
        {"VORLANDIX_TOKEN=build:Zq8xR4tW", "VORLANDIX_TOKEN=build:********"},
        {"http://test:Wq3rT8@h/p/s", "http://test:******@h/p/s"},
        {"--repo=svn:sv:Rq7pW3xZ@127.0.0.1:1/repo", "--repo=svn:sv:********@127.0.0.1:1/repo"},
        {"svn:sv:Rq7pW3xZ@127.0.0.1:1/repo", "svn:sv:********@127.0.0.1:1/repo"},
        {"--repo=svn:/srv/svn/a:b@c", "--repo=svn:/srv/svn/a:b@c"},
        {"git:sv:pw@h/x", "git:sv:pw@h/x"},
    };
    for (const auto& c : cases) {
        ArgumentWords words({c.given});
        zol::hideCommandLineSecrets(words.count(), words.values(), parsed);
        EXPECT_EQ(words.word(1), c.shown) << c.given;
    }
    zol::rememberParsedSecrets(parsed);
    EXPECT_EQ(zol::shownText("svn: sv refused Rq7pW3xZ; git: sv pw"), "svn: sv refused ********; git: sv pw");
}

TEST(CommandLineSecrets, WhatWasParsedKeepsThem) {
    const zol::OptionTables tables;
    ArgumentWords words({"push", "--build-url", "https://ci:BuildPw42@ci/b/1", "r.xml", "http://u:ArgvSecret5@h/p/s"});
    const auto options = zol::parseCommandLine(words.count(), words.values(), tables);
    zol::hideCommandLineSecrets(words.count(), words.values());
    EXPECT_EQ(words.word(3), "https://ci:*********@ci/b/1");
    EXPECT_EQ(options["build-url"].as<std::string>(), "https://ci:BuildPw42@ci/b/1");
    EXPECT_EQ(options["nameless"].as<std::vector<std::string>>(),
              (std::vector<std::string>{"push", "r.xml", "http://u:ArgvSecret5@h/p/s"}));
}

}  // namespace
