// The secrets of the command line's words: overwritten where other users read them, after the
// parse took what it needs.
#include "client/command_line_secrets.h"
#include "client/options.h"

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
        zol::hideCommandLineSecrets(words.count(), words.values());
        EXPECT_EQ(words.word(1), c.shown) << c.given;
        EXPECT_EQ(words.word(0), "vorlandix");
    }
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
