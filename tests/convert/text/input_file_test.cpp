// Text-like result files: the raw-report suite of a plain file with each form of metadata,
// shortcuts in each form (and those that must attach the shortcut itself), and the INI text.
#include "convert/text/input_file.h"
#include "convert/text/shortcut.h"
#include "report/gzip.h"
#include "support/temp_dir.h"
#include "system/error.h"

#include <boost/filesystem/operations.hpp>
#include <boost/program_options/errors.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace zol::reporter;

class TextFile : public testing::Test {
protected:
    vxtest::TempDir dir;
    Suite temporary{"report"};

    Suite* read(const std::string& name, const std::string& content, const std::string& metadata = "") {
        const std::string file = dir.write(name, content).string();
        zol::InputFile(file, metadata, "").read(temporary);
        EXPECT_EQ(temporary.custom_data["__VX_origin"], file);
        EXPECT_EQ(temporary.suites.size(), 1u);
        return temporary.suites.size() == 1 ? &*temporary.suites.begin()->second.front() : nullptr;
    }
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }
};

TEST_F(TextFile, PlainFileIsAttachedAsARawReport) {
    Suite* raw = read("build.log", "compiling\n");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->name, "build.log");
    EXPECT_EQ(raw->type, SuiteType::custom);
    EXPECT_EQ(temporary.custom_data.count("__VX_metadata"), 0u);
    const Case* result = raw->cases.first("custom_data");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, CaseStatus::ignored);
    EXPECT_EQ(result->duration, 0);
    const Annotation* report = raw->annotations.first("custom_data");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->file, "file://" + path("build.log"));
    EXPECT_EQ(gzipDecompress(report->gzipContent()), "compiling\n");
}

struct MetadataCase {
    std::string metadata;
    CaseStatus status;
    double duration;
    std::string description;
};

TEST_F(TextFile, MetadataGivesStatusDurationAndDescription) {
    dir.write("data/perf.csv", "name,value\nspeed,12\n");
    const std::string field = "<b>exit code:</b> ";
    const std::vector<MetadataCase> cases = {
        {"", CaseStatus::ignored, 0, ""},
        {"0", CaseStatus::passed, 0, field + "0"},
        {"-0", CaseStatus::passed, 0, field + "-0"},
        {"000", CaseStatus::passed, 0, field + "000"},
        {"1(30)", CaseStatus::failed, 30000, field + "1"},
        {"-3", CaseStatus::failed, 0, field + "-3"},
        {"0: nightly run", CaseStatus::passed, 0, "nightly run<br/>" + field + "0"},
        {"2(5) :  see log", CaseStatus::failed, 5000, "see log<br/>" + field + "2"},
        {"(30)", CaseStatus::ignored, 0, "(30)"},
        {"Lint", CaseStatus::ignored, 0, "Lint"},
        {"abc", CaseStatus::ignored, 0, "abc"},
        // Far past any integer type: only whether it is zero matters.
        {std::string(400, '9'), CaseStatus::failed, 0, field + std::string(400, '9')},
        {std::string(400, '0'), CaseStatus::passed, 0, field + std::string(400, '0')},
        {"1(" + std::string(400, '9') + ")", CaseStatus::failed, 0, field + "1"},
        {"1(1" + std::string(306, '0') + ")", CaseStatus::failed, 0, field + "1"},  // infinite as milliseconds
    };
    for (const MetadataCase& c : cases) {
        SCOPED_TRACE(c.metadata.substr(0, 40));
        temporary.suites.clear();
        Suite* raw = read("run.txt", "x\n", c.metadata);
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->cases.first("custom_data")->status, c.status);
        EXPECT_EQ(raw->cases.first("custom_data")->duration, c.duration);
        EXPECT_EQ(raw->description, c.description);
        if (!c.metadata.empty()) {
            EXPECT_EQ(temporary.custom_data["__VX_metadata"], c.metadata);
        }
    }

    temporary.suites.clear();
    Suite* measured = read("run.txt", "x\n", "2: " + path("data/perf.csv"));
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->cases.first("custom_data")->status, CaseStatus::failed);
    EXPECT_EQ(measured->custom_data["speed"], "12");
    EXPECT_EQ(measured->description, field + "2");
}

// Origin and metadata reach the written report: an address in them keeps no password.
TEST_F(TextFile, MetadataKeepsNoCredentialsOfAnAddress) {
    ASSERT_TRUE(read("run.txt", "x\n", "0: https://user:secret@ci.example.com/job/7"));
    EXPECT_EQ(temporary.custom_data["__VX_metadata"], "0: https://********@ci.example.com/job/7");
}

TEST_F(TextFile, LintAndIssuesGoToTheLogParser) {
    for (const std::string metadata : {"lint", "issues"}) {
        temporary.suites.clear();
        Suite* analysis = read("gcc.err", "a.c:1:2: error: x\n", metadata);
        ASSERT_TRUE(analysis);
        EXPECT_EQ(analysis->name, "Static Analysis");
        EXPECT_TRUE(analysis->cases.first("."));
    }
}

// The mark is no part of the first line, so the first finding is kept.
TEST_F(TextFile, ALogAfterAByteOrderMarkKeepsItsFirstFinding) {
    Suite* analysis = read("lint.log", "\xEF\xBB\xBF" "a.c:1:1: error: first\nb.c:2:1: error: second\n", "lint");
    ASSERT_TRUE(analysis);
    const Case* folder = analysis->cases.first(".");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->annotations.first("a.c"));
    EXPECT_TRUE(folder->annotations.first("b.c"));
}

struct ShortcutCase {
    const char* what;
    std::string file;
    std::string content;
    std::string suite;    // the raw-report suite's name
    std::string address;  // what its annotation holds: a linked address, or "" for the file itself
};

TEST_F(TextFile, ShortcutsLinkWebAddressesOnly) {
    const std::vector<ShortcutCase> cases = {
        {"url", "site.url", "[InternetShortcut]\nURL=https://example.com/docs#part-2\n", "site",
         "https://example.com/docs#part-2"},
        {"url in capitals, comments and CRLF", "SITE.URL",
         "; made by a browser\r\n[InternetShortcut]\r\n# note\r\nIconIndex=0\r\nURL = http://example.com/a\r\n", "SITE",
         "http://example.com/a"},
        {"url without URL key", "plain.url", "[InternetShortcut]\nIconIndex=0\n", "plain.url", ""},
        {"desktop link", "docs.desktop", "[Desktop Entry]\nType=Link\nName=Docs\nURL=https://example.com/\n", "Docs",
         "https://example.com/"},
        {"desktop link without a name", "help.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.com/h\n",
         "help", "https://example.com/h"},
        {"desktop application", "app.desktop", "[Desktop Entry]\nType=Application\nName=App\nURL=https://x.org/\n",
         "app.desktop", ""},
        {"desktop without a type", "none.desktop", "[Desktop Entry]\nName=None\nURL=https://x.org/\n", "none.desktop",
         ""},
        {"webloc", "page.webloc", "<plist><dict><string>https://example.com/</string></dict></plist>\n",
         "page.webloc", ""},
        // A link to anything but a web page attaches the shortcut, never the file it names; the
        // suite still takes the link's name.
        {"url naming a local file", "secret.url", "[InternetShortcut]\nURL=file:///etc/passwd\n", "secret", ""},
        {"desktop naming a local path", "secret.desktop", "[Desktop Entry]\nType=Link\nURL=/etc/passwd\n",
         "secret", ""},
        {"desktop link to a local file", "docs.desktop",
         "[Desktop Entry]\nType=Link\nName=Docs\nURL=file:///etc/passwd\n", "Docs", ""},
        {"desktop link without a URL", "docs.desktop", "[Desktop Entry]\nType=Link\nName=Docs\n", "Docs", ""},
        // Windows editors begin a text with a byte-order mark.
        {"url after a byte-order mark", "notepad.url", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=https://example.com/n\r\n",
         "notepad", "https://example.com/n"},
        {"desktop link after a byte-order mark", "marked.desktop",
         "\xEF\xBB\xBF[Desktop Entry]\nType=Link\nName=Marked\nURL=https://example.com/m\n", "Marked",
         "https://example.com/m"},
    };
    for (const ShortcutCase& c : cases) {
        SCOPED_TRACE(c.what);
        temporary.suites.clear();
        Suite* raw = read(c.file, c.content);
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->name, c.suite);
        const Annotation* report = raw->annotations.first("custom_data");
        ASSERT_TRUE(report);
        if (c.address.empty()) {
            EXPECT_EQ(report->file, "file://" + path(c.file));
            EXPECT_EQ(gzipDecompress(report->gzipContent()), c.content);
        } else {
            EXPECT_EQ(report->file, c.address);
            EXPECT_TRUE(report->link_file);
        }
    }
}

TEST_F(TextFile, AMalformedShortcutIsThatFilesError) {
    const std::string file = dir.write("bad.url", "[InternetShortcut]\nthis is no key line\n").string();
    try {
        zol::InputFile(file, "", "").read(temporary);
        FAIL() << "no error";
    } catch (const zol::ErrorBase& error) {
        EXPECT_NE(std::string(error.message().text()).find("Invalid shortcut: "), std::string::npos);
    }
    EXPECT_EQ(temporary.suites.size(), 0u);
}

TEST_F(TextFile, MissingOrUnreadableFileFails) {
    for (const std::string& file : {path("missing.log"), dir.path().string() + "/folder.log"}) {
        if (file.ends_with("folder.log")) boost::filesystem::create_directory(file);
        try {
            zol::InputFile(file, "", "").read(temporary);
            FAIL() << file;
        } catch (const zol::ErrorBase& error) {
            EXPECT_EQ(std::string(error.message().text()), "Failed to open the file.");
        }
        EXPECT_EQ(temporary.suites.size(), 0u);
    }
}

TEST(IniFile, SectionsKeysCommentsAndHashesInValues) {
    std::istringstream in(
        "top = 1\n"
        "# comment\n"
        "; comment\n"
        "\n"
        "[InternetShortcut]\n"
        "URL=https://example.com/a#frag#2\n"
        "URL=https://example.com/b#last\n"
        "Empty=\n"
        "[Other Section]  \n"
        "  Key  =  spaced value  \n");
    const std::map<std::string, std::string> values = zol::readIniFile(in);
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"InternetShortcut.Empty", ""},
                                                          {"InternetShortcut.URL", "https://example.com/b#last"},
                                                          {"Other Section.Key", "spaced value"},
                                                          {"top", "1"}}));
    std::istringstream bad("[s]\nno equals sign\n");
    EXPECT_THROW(zol::readIniFile(bad), boost::program_options::error);
}

TEST(DescriptionField, AppendsAfterABreak) {
    Suite suite("s");
    zol::appendDescriptionField(suite, "exit code", "3");
    EXPECT_EQ(suite.description, "<b>exit code:</b> 3");
    zol::appendDescriptionField(suite, "duration", "5");
    EXPECT_EQ(suite.description, "<b>exit code:</b> 3<br/><b>duration:</b> 5");
}

}  // namespace
