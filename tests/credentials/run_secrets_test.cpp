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
        {"too_short", {"", "p", "abc"}, "p abc: nothing hidden", "p abc: nothing hidden"},
        {"overlapping", {"abcd", "cdef"}, "x abcdef x", "x ******** x"},
        {"overlapping_reversed", {"cdef", "abcd"}, "x abcdef x", "x ******** x"},
        {"inside_another", {"cret", "secret"}, "secret and cret", "******** and ********"},
        {"longer_after", {"secret", "secretive"}, "a secretive b secret", "a ******** b ********"},
        {"overlapping_itself", {"abab"}, "ababab-abab", "********-********"},
        {"touching", {"pw12"}, "pw12pw12 pw12", "******** ********"},
        {"whole_text", {"p/s#?x y"}, "p/s#?x y", "********"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zol::SecretRegistry registry;
        for (const std::string& secret : c.secrets) registry.remember(secret);
        EXPECT_EQ(registry.masked(c.text), c.masked);
    }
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

TEST(RunSecrets, ShownTextMasksTheRunsSecretsAndAddressCredentials) {
    zol::rememberRunSecret("Run-S3cret-7f2");
    EXPECT_EQ(zol::maskRunSecrets("echo Run-S3cret-7f2"), "echo ********");
    EXPECT_EQ(zol::shownText("at https://u:p@h/x: bad Run-S3cret-7f2"), "at https://********@h/x: bad ********");
    // The address reading covers a password holding '/' too; the secret itself goes first.
    EXPECT_EQ(zol::shownText("proxy 'http://u:Run-S3cret-7f2/x@h:1'"), "proxy 'http://********@h:1'");
}

}  // namespace
