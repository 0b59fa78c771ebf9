// The run's secrets: every occurrence masked, whatever their overlaps, in texts from outside.
#include "credentials/run_secrets.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(RunSecrets, EveryOccurrenceOfEverySecretIsMasked) {
    struct {
        const char* name;
        std::vector<std::string> secrets;
        const char* text;
        const char* masked;
    } cases[] = {
        {"none", {}, "login pw12 failed", "login pw12 failed"},
        {"repeated", {"pw12"}, "pw12 [pw12] pw12", "******** [********] ********"},
        // A short secret only where it stands as a whole word, so ordinary words keep their letters.
        {"short_as_words", {"", "p", "abc"}, "p abc: 'abc' u:p@h", "******** ********: '********' u:********@h"},
        {"short_inside_words", {"p", "abc"}, "pop abcd xabc abc_1 abc9 ab-c", "pop abcd xabc abc_1 abc9 ab-c"},
        {"short_beside_its_own_characters", {"a-b", "x.y"}, "a-b-c x.y.z -a-b x.y", "a-b-c x.y.z -a-b ********"},
        {"short_beside_other_letters", {"pw"}, "pw\xc3\xa9 \xc3\xa9pw pw", "pw\xc3\xa9 \xc3\xa9pw ********"},
        {"short_inside_a_long_one", {"abc", "xabcx"}, "xabcx abc", "******** ********"},
        {"overlapping", {"abcd", "cdef"}, "x abcdef x", "x ******** x"},
        {"overlapping_reversed", {"cdef", "abcd"}, "x abcdef x", "x ******** x"},
        {"inside_another", {"cret", "secret"}, "secret and cret", "******** and ********"},
        {"longer_after", {"secret", "secretive"}, "a secretive b secret", "a ******** b ********"},
        {"overlapping_itself", {"abab"}, "ababab-abab", "********-********"},
        {"touching", {"pw12"}, "pw12pw12 pw12", "******** ********"},
        {"whole_text", {"p/s#?x y"}, "p/s#?x y", "********"},
        {"many_sharing_beginnings", {"abcdef", "bcdx", "cdefgh", "abcdefgh1"}, "abcdefgh abcdx bcdefgh1",
         "******** a******** b********1"},
        {"suffix_of_another", {"secret-token", "token"}, "my-token secret-tokens", "my-******** ********s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zol::SecretRegistry registry;
        for (const std::string& secret : c.secrets) registry.remember(secret);
        EXPECT_EQ(registry.masked(c.text), c.masked);
    }
}

// Hundreds of secrets that share beginnings and endings, each found where it stands.
TEST(RunSecrets, ManySecretsAreFoundInOnePass) {
    zol::SecretRegistry registry;
    std::string text, expected;
    for (int i = 0; i < 300; ++i) {
        const std::string secret = "tok" + std::to_string(i * 7919) + "end";
        registry.remember(secret);
        text += "<" + secret + "> tok" + std::to_string(i) + "x ";
        expected += "<********> tok" + std::to_string(i) + "x ";
    }
    EXPECT_EQ(registry.masked(text), expected);
}

TEST(RunSecrets, HelperThreadsMaskWhileSecretsAreAdded) {
    zol::SecretRegistry registry;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&registry, thread] {
            const std::string secret = "s3cret-of-thread-" + std::to_string(thread);
            registry.remember(secret);
            for (int round = 0; round < 200; ++round)
                EXPECT_EQ(registry.masked("[" + secret + "]"), "[********]");
        });
    }
    for (std::thread& thread : threads) thread.join();
}

TEST(RunSecrets, FormsTheClientSendsASecretIn) {
    EXPECT_EQ(zol::basicAuthorization({"bob", "URLPASS77"}), "Ym9iOlVSTFBBU1M3Nw==");
    EXPECT_EQ(zol::basicAuthorization({"tok_9f8e7d6c5b4a3210", ""}), "dG9rXzlmOGU3ZDZjNWI0YTMyMTA6");
    EXPECT_EQ(zol::basicAuthorization({"", "ab"}), "OmFi");
    EXPECT_EQ(zol::percentEncoded("p@ss w/rd~-._"), "p%40ss%20w%2Frd~-._");

    zol::rememberSentCredentials({"bob", "Pa ss@7f2", false});
    zol::rememberSentCredentials({"TOKENASUSER42", "", true});
    zol::rememberSentCredentials({"build-bot", "xyz", false});
    EXPECT_EQ(zol::maskRunSecrets("Basic Ym9iOlBhIHNzQDdmMg== Pa%20ss%407f2 Pa ss@7f2 bob"),
              "Basic ******** ******** ******** bob");
    EXPECT_EQ(zol::maskRunSecrets("401 Unknown user TOKENASUSER42"), "401 Unknown user ********");
    EXPECT_EQ(zol::maskRunSecrets("build-bot: xyz rejected (xyzzy)"), "build-bot: ******** rejected (xyzzy)");
}

// A word the user gave is one address reading, blanks and all: its credentials become secrets
// of the run, and show masked whole wherever a text quotes them.
TEST(RunSecrets, ArgumentsLendTheirCredentials) {
    zol::rememberArgumentSecrets("+https://bob:Pass phrase@h/f.txt");
    zol::rememberArgumentSecrets("git:https://al:Two words@h/r.git");
    zol::rememberArgumentSecrets("report.xml");
    zol::rememberArgumentSecrets("reader@h.example/x.xml");
    EXPECT_EQ(zol::shownText("Error: non-existing result file \"https://bob:Pass phrase@h/f.txt\" specified!"),
              "Error: non-existing result file \"https://********@h/f.txt\" specified!");
    EXPECT_EQ(zol::shownText("repo Two words and Pass phrase"), "repo ******** and ********");
    EXPECT_EQ(zol::shownText("report.xml by reader"), "report.xml by reader");
    EXPECT_EQ(zol::shownArgument("git:https://al:Two words@h/r.git"), "git:https://********@h/r.git");
    EXPECT_EQ(zol::shownArgument("+https://x:y z@h/f.txt"), "+https://********@h/f.txt");
}

// A secret is hidden in every spacing: a token read from a mounted file ends in a line break
// that a server, or a message, trims away.
TEST(RunSecrets, ASecretIsHiddenWithoutItsSurroundingWhiteSpace) {
    zol::rememberRunSecret("Tok3nSecret99Qx\n");
    zol::rememberRunSecret(" \tPa55phrase Kv7 \r\n");
    zol::rememberRunSecret("    ");
    EXPECT_EQ(zol::maskRunSecrets("invalid token Tok3nSecret99Qx"), "invalid token ********");
    EXPECT_EQ(zol::maskRunSecrets("[Tok3nSecret99Qx\n] [Tok3nSecret99Qx%0A]"), "[********] [********]");
    EXPECT_EQ(zol::maskRunSecrets("'Pa55phrase Kv7' Pa55phrase%20Kv7"), "'********' ********");
    EXPECT_EQ(zol::maskRunSecrets("a    b\n\n\n\nc"), "a    b\n\n\n\nc");
}

// A user name beside a password is a name like any other; standing alone as the credential it
// is the secret.
TEST(RunSecrets, AUserNameIsASecretOnlyWhenItStandsAlone) {
    zol::rememberSentCredentials(zol::tokenCredentials("build:Zq8xR4tW2mPc"));
    zol::rememberSentCredentials(zol::tokenCredentials("TokenAloneJ7f3Kd"));
    zol::rememberSentCredentials({"test", "Wq3rT8yZ5uP1", false});
    EXPECT_EQ(zol::maskRunSecrets("build/test-results build:Zq8xR4tW2mPc Basic YnVpbGQ6WnE4eFI0dFcybVBj"),
              "build/test-results build:******** Basic ********");
    EXPECT_EQ(zol::maskRunSecrets("user TokenAloneJ7f3Kd (Basic VG9rZW5BbG9uZUo3ZjNLZDo=)"), "user ******** (Basic ********)");
    EXPECT_EQ(zol::maskRunSecrets("test/unit test:Wq3rT8yZ5uP1"), "test/unit test:********");
}

// A file name holds no secret, whatever ':' and '@' it holds; a server address without its
// scheme does, once known to be one.
TEST(RunSecrets, FileNamesLendNoSecrets) {
    zol::rememberArgumentSecrets("logs/run-2024-01-01T10:00:00@ci-host.xml");
    zol::rememberArgumentSecrets("build:results@firefox.xml");
    EXPECT_EQ(zol::shownText("#nightly-2024-01-01T10:00:00 results firefox.xml"),
              "#nightly-2024-01-01T10:00:00 results firefox.xml");
    EXPECT_EQ(zol::shownArgument("logs/run-2024-01-01T10:00:00@ci-host.xml"), "logs/run-2024-01-01T10:00:00@ci-host.xml");
    zol::rememberArgumentSecrets("ci:Hv6nB2mX9cL4@h.example/p/s", zol::WordReading::address);
    EXPECT_EQ(zol::shownText("ci Hv6nB2mX9cL4"), "ci ********");
    EXPECT_EQ(zol::shownArgument("ci:Hv6nB2mX9cL4@h.example/p/s", zol::WordReading::address), "********@h.example/p/s");
}

TEST(RunSecrets, ShownTextMasksTheRunsSecretsAndAddressCredentials) {
    zol::rememberRunSecret("Run-S3cret-7f2");
    EXPECT_EQ(zol::maskRunSecrets("echo Run-S3cret-7f2"), "echo ********");
    EXPECT_EQ(zol::shownText("at https://u:p@h/x: bad Run-S3cret-7f2"), "at https://********@h/x: bad ********");
    // The address reading covers a password holding '/' too; the secret itself goes first.
    EXPECT_EQ(zol::shownText("proxy 'http://u:Run-S3cret-7f2/x@h:1'"), "proxy 'http://********@h:1'");
}

}  // namespace
