#include "push/push_summary.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace {

TEST(PushSummary, OptionsAfterTheEntriesWithSecretsMasked) {
    zol::PushSummary summary;
    summary.addEntry("out/r.xml");
    summary.addEntry("[unit] +log.txt {build log}");
    zol::ResultSetFacts facts;
    facts.buildUrl = "https://bob:s3cret@ci.example/job/7";
    facts.buildStatus = "failure";
    facts.buildStart = 5;
    facts.buildEnd = 10;
    EXPECT_EQ(summary.finish("add", "nightly/unit", "git:/src", {"tok123@codecov", "coveralls", "@codeclimate"}, facts),
              R"(push "out/r.xml" "[unit] +log.txt {build log}" ?add#nightly/unit --repo="git:/src")"
              R"( --link="******@codecov" --link="coveralls" --link="@codeclimate")"
              R"( --build-url="https://********@ci.example/job/7" --build-status="failure" --build-times="5:10")");
}

// Only the entries are trimmed: without any, "push " keeps its blank before the options.
TEST(PushSummary, NoEntries) {
    EXPECT_EQ(zol::PushSummary().finish("full", "", "", {}, {}), "push  ?full#");
    EXPECT_EQ(zol::PushSummary().finish("full", "l1", "", {"coveralls"}, {}), "push  ?full#l1 --link=\"coveralls\"");
}

TEST(PushSummary, ManyEntriesAreCutToAHundredCharacters) {
    zol::PushSummary summary;
    std::string taken = "push";
    for (int i = 0; i < 40; ++i) {
        const std::string entry = "reports/result-" + std::to_string(i) + ".xml";
        if (taken.size() + 1 <= 99) taken += " \"" + entry + "\"";
        summary.addEntry(entry);
    }
    ASSERT_GT(taken.size(), 100u);
    const std::string text = summary.finish("full", "", "", {}, {});
    const std::string head = text.substr(0, text.size() - std::string(" ?full#").size());
    EXPECT_EQ(head.size(), 100u);
    EXPECT_EQ(head, taken.substr(0, 50) + "..." + taken.substr(taken.size() - 47));
}

TEST(PushSummary, CutCountsCharactersAndKeepsThemWhole) {
    // 102 characters: the 50th is the CJK character, the 47th from the end the \xC3\xA9.
    zol::PushSummary summary;
    summary.addEntry(std::string(43, 'a') + "\xE6\xB5\x8B" + std::string(5, 'b') + "\xC3\xA9" + std::string(45, 'c'));
    EXPECT_EQ(summary.finish("full", "", "", {}, {}),
              "push \"" + std::string(43, 'a') + "\xE6\xB5\x8B" + "..." + "\xC3\xA9" + std::string(45, 'c') +
                  "\" ?full#");
    // Entries are taken until the text has 100 characters, however many bytes they take.
    zol::PushSummary wide;
    std::string euros;
    for (int i = 0; i < 40; ++i) euros += "\xE2\x82\xAC";
    wide.addEntry(euros);    // "push " and the quoted entry with its blank: 48 characters
    wide.addEntry(euros);    // 91 characters, 251 bytes
    wide.addEntry("taken");  // 99 characters
    wide.addEntry("more");   // 106 characters
    wide.addEntry("dropped");
    EXPECT_EQ(wide.finish("full", "", "", {}, {}),
              "push \"" + euros + "\" \"" + euros.substr(0, 3) + "..." + euros.substr(0, 31 * 3) +
                  "\" \"taken\" \"more\" ?full#");
}

// Each entry, the repository and the build's address are masked before the entries are cut: a
// cut that left a password's '@' behind left masking nothing to recognise, and a password holding
// '?' or an address without a scheme was never masked at all.
TEST(PushSummary, EachPieceIsMaskedBeforeTheCut) {
    zol::PushSummary summary;
    summary.addEntry("https://bob:S3cretS3cretS3cretS3cretS3cretS3cret@h/a.xml");
    for (const char* entry : {"reports/one.xml", "reports/two.xml", "//bob:S3cret@h/p/s", "reports/four.xml"})
        summary.addEntry(entry);
    zol::ResultSetFacts facts;
    facts.buildUrl = "bob:S3cret?x@ci.example/job/1";
    const std::string text = summary.finish("full", "", "svn:https://bob:pw?S3cret@host/svn", {}, facts);
    EXPECT_EQ(text, R"(push "https://********@h/a.xml" "reports/one.xml" .../two.xml" "//********@h/p/s" "reports/four.xml")"
                    R"( ?full# --repo="svn:https://********@host/svn" --build-url="********@ci.example/job/1")");
}

// The repository word is read as the push reads it: an svn repository address may leave out its
// scheme, like the push target; a git path holding ':' and '@' is a file name.
TEST(PushSummary, RepositoryAddressIsMaskedAsTheCollectorReadsIt) {
    const zol::PushSummary summary;
    const zol::ResultSetFacts facts;
    EXPECT_EQ(summary.finish("full", "", "svn:sv:Rq7pW3xZ@127.0.0.1:1/repo", {}, facts),
              R"(push  ?full# --repo="svn:********@127.0.0.1:1/repo")");
    EXPECT_EQ(summary.finish("full", "", "git:sv:pw@h/x", {}, facts), R"(push  ?full# --repo="git:sv:pw@h/x")");
}

TEST(PushSummary, LinkTokens) {
    EXPECT_EQ(zol::maskLinkToken("abc@codecov"), "***@codecov");
    EXPECT_EQ(zol::maskLinkToken("codecov"), "codecov");
    EXPECT_EQ(zol::maskLinkToken("@codecov"), "@codecov");
}

TEST(BuildOptions, Times) {
    using Times = std::optional<std::pair<std::int64_t, std::int64_t>>;
    EXPECT_EQ(zol::parseBuildTimes("5:10"), (Times{{5, 10}}));
    EXPECT_EQ(zol::parseBuildTimes(" 5:5 "), (Times{{5, 5}}));
    for (const char* bad : {"10:5", "0:10", "5:", "a:b", "-1:5", "5:10:15", "", "99999999999999999999:1",
                            "1:999999999999"})
        EXPECT_EQ(zol::parseBuildTimes(bad), std::nullopt) << bad;
}

TEST(BuildOptions, Status) {
    for (const char* good : {"success", "failure", "error"}) EXPECT_TRUE(zol::isBuildStatus(good));
    for (const char* bad : {"", "Success", "passed"}) EXPECT_FALSE(zol::isBuildStatus(bad));
}

TEST(CoverageLinks, ValuesByType) {
    vxtest::TempDir dir;
    const std::string folder = dir.path().string();
    EXPECT_EQ(zol::coverageLinkValue("codecov", folder), "codecov.io?range=70...100");
    EXPECT_EQ(zol::coverageLinkValue("t@codeclimate", folder), "t@codeclimate.com?range=50...50");
    EXPECT_EQ(zol::coverageLinkValue("coveralls", folder), "coveralls.io?range=80...90");
    EXPECT_EQ(zol::coverageLinkValue("sonar", folder), std::nullopt);
    EXPECT_EQ(zol::coverageLinkValue("codecov@", folder), std::nullopt);

    dir.write("codecov.yml", "coverage:\n  # range: 1...2\n  range: \"60...90\"  # target\n  range: 1..2\n");
    EXPECT_EQ(zol::coverageLinkValue("tok@codecov", folder), "tok@codecov.io?range=60...90");
    // The hidden file wins over the plain one.
    dir.write(".codecov.yml", "coverage:\n  precision: 2\n");
    EXPECT_EQ(zol::coverageLinkValue("codecov", folder), "codecov.io?range=70...100");
}

// The settings file is the repository's: a FIFO in its place gives the usual range, never a
// push that waits for a writer.
TEST(CoverageLinks, ASettingsFileThatIsNoFileGivesTheUsualRange) {
    vxtest::TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / ".codecov.yml").c_str(), 0600), 0);
    EXPECT_EQ(zol::coverageLinkValue("codecov", dir.path().string()), "codecov.io?range=70...100");
}

}  // namespace
