#include "push/result_entries.h"

#include "report/environment_annotation.h"
#include "report/suite.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using namespace zol::reporter;

class ResultEntries : public testing::Test {
protected:
    vxtest::TempDir dir;
    vxtest::ScopedEnv env;
    Suite root{"report"};
    std::ostringstream log;
    std::ostringstream out;
    std::streambuf* saved = nullptr;
    fs::path cwd;

    void SetUp() override {
        cwd = fs::current_path();
        fs::current_path(dir.path());
        saved = std::cout.rdbuf(out.rdbuf());
    }
    void TearDown() override {
        std::cout.rdbuf(saved);
        fs::current_path(cwd);
    }

    void process(const std::string& entry) { zol::Messages messages(std::cout);
        zol::processResultEntry("", entry, root, log, messages);
    }

    std::vector<std::string> issues() {
        std::vector<std::string> texts;
        Annotation* environment = root.annotations.first(zol::environmentAnnotationName());
        if (!environment) return texts;
        for (const auto& entry : environment->comments)
            for (const Comment* comment : entry.second) texts.push_back(fromIstring(entry.first) + ": " + comment->description);
        return texts;
    }
    std::string path(const std::string& relative) const { return (dir.path() / relative).string(); }
};

TEST_F(ResultEntries, AFileThatFailsBecomesAnErroredCaseHoldingTheFile) {
    dir.write("out/broken.xml", "<testsuite><testcase name='a'>");
    dir.write("out/empty.xml", "");
    process("[unit/fast] out/*.xml");
    EXPECT_EQ(log.str(), " [unit/fast]" + path("out/broken.xml") + "\n [unit/fast]" + path("out/empty.xml") + "\n");
    Suite* invalid = root.findOrCreatePath("unit/fast")->suites.first("~invalid~");
    ASSERT_TRUE(invalid);
    Case* broken = invalid->cases.first(path("out/broken.xml"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, CaseStatus::errored);
    EXPECT_EQ(broken->description, "Invalid result file!");
    Annotation* content = broken->annotations.first("Content");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->level, AnnotationLevel::error);
    EXPECT_FALSE(content->description.empty());
    EXPECT_EQ(content->mime_type, "application/octet-stream");
    EXPECT_EQ(content->file, "file://" + path("out/broken.xml"));
    // An empty file is not attached.
    EXPECT_EQ(invalid->cases.first(path("out/empty.xml"))->annotations.first("Content")->file, "");
    const std::vector<std::string> texts = issues();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("ERROR: Invalid result file \"" + path("out/broken.xml") + "\" specified! ", 0), 0u);
    EXPECT_NE(out.str().find("Error: Invalid result file \"" + path("out/broken.xml") + "\" specified! "), std::string::npos);
}

TEST_F(ResultEntries, EntryProblemsAreReportedAndThePushGoesOn) {
    process("");
    process("r.xml{a}{b}");
    process("missing/*.xml");
    process("[a/b].{m.csv}");
    process("@no-such.lst");
    EXPECT_EQ(out.str(),
              "Error: invalid result entry \"r.xml{a}{b}\" specified!\n"
              "Error: non-existing result file \"missing/*.xml\" specified!\n"
              "Error: non-existing result suite \"b\" specified!\n"
              "Error: inaccessible or non-existing file \"no-such.lst\" specified!\n");
    EXPECT_EQ(issues(), (std::vector<std::string>{
                            "ERROR: Invalid result entry \"r.xml{a}{b}\" specified!",
                            "ERROR: Non-existing result file \"missing/*.xml\" specified!",
                            "ERROR: Non-existing result suite \"b\" specified!",
                            "ERROR: Inaccessible or non-existing file \"no-such.lst\" specified!"}));
    EXPECT_EQ(log.str(), "");
}

// A list file may hold any byte; a NUL in a name would make the walk below enter one folder forever.
TEST_F(ResultEntries, ANulByteInAListedEntryMakesItInvalid) {
    dir.write("r/a.xml", "<testsuite name=\"s\"><testcase name=\"c\"/></testsuite>");
    dir.write("nul.lst", std::string("r\0x/**/*.xml\n@ok\0.lst\nr/a.xml\n", 30));
    process("@nul.lst");
    EXPECT_EQ(out.str(), "Error: invalid result entry \"r\\0x/**/*.xml\" specified!\n"
                         "Error: invalid result entry \"@ok\\0.lst\" specified!\n");
    EXPECT_EQ(log.str(), " " + path("r/a.xml") + "\n");
}

// A list file saved by a Windows editor begins with a byte-order mark: its first entry is still found.
TEST_F(ResultEntries, AByteOrderMarkIsNoPartOfTheFirstListedEntry) {
    dir.write("r/a.xml", "<testsuite name=\"s\"><testcase name=\"c\"/></testsuite>");
    dir.write("marked.lst", "\xEF\xBB\xBFr/a.xml\r\n");
    process("@marked.lst");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(log.str(), " " + path("r/a.xml") + "\n");
}

TEST_F(ResultEntries, AListThatIsAFolderIsReportedAndTheOtherEntriesGoOn) {
    fs::create_directories(dir.path() / "lists");
    dir.write("ok.lst", "");
    process("@lists");
    process("@ok.lst");
    EXPECT_EQ(out.str(), "Error: inaccessible file \"lists\" specified! It is a folder.\n");
    EXPECT_EQ(issues(), (std::vector<std::string>{"ERROR: Inaccessible file \"lists\" specified! It is a folder."}));
}

TEST_F(ResultEntries, AttachedFilesWithTheirDescription) {
    dir.write("out/build.log", "compiling\n");
    process("[unit] +out/build.log {build log}");
    EXPECT_EQ(log.str(), " [unit]+" + path("out/build.log") + "{build log}\n");
    Annotation* attached = root.findOrCreatePath("unit")->annotations.first("build.log");
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->description, "build log");
    process("+out/missing.log");
    EXPECT_EQ(issues(), (std::vector<std::string>{"ERROR: Non-existing result file \"out/missing.log\" specified!"}));
}

TEST_F(ResultEntries, TextFilesGoToTheTextReader) {
    dir.write("out/run.LOG", "x\n");
    dir.write("out/gcc.log", "src/a.c:3:1: warning: unused variable 'x' [-Wunused-variable]\n");
    dir.write("out/bad.url", "[InternetShortcut]\nno key here\n");
    process("[text] out/run.LOG");
    process("[lint] out/gcc.log {lint}");
    process("[bad] out/bad.url");
    process("[metrics] out/run.LOG {0: gone.csv}");
    const std::string shortcutError =
        "ERROR: Invalid result file \"" + path("out/bad.url") + "\" specified! Invalid shortcut: ";
    const std::vector<std::string> found = issues();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].substr(0, shortcutError.size()), shortcutError);
    EXPECT_EQ(found[1], "ERROR: Invalid or non-existing metrics file \"gone.csv\" specified!");

    Suite* raw = root.findOrCreatePath("text")->suites.first("run.LOG");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, SuiteType::custom);
    EXPECT_EQ(root.findOrCreatePath("text")->custom_data["__VX_origin"], path("out/run.LOG"));
    Suite* measured = root.findOrCreatePath("metrics")->suites.first("run.LOG");
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->custom_data.count("__VX_invalid"), 0u);
    Suite* analysis = root.findOrCreatePath("lint")->suites.first("Static Analysis");
    ASSERT_TRUE(analysis);
    EXPECT_TRUE(analysis->cases.first("src"));
    // A malformed shortcut is that file's error, shown under "~invalid~"; the push goes on.
    Suite* invalid = root.findOrCreatePath("bad")->suites.first("~invalid~");
    ASSERT_TRUE(invalid);
    EXPECT_TRUE(invalid->cases.first(path("out/bad.url")));
}

TEST_F(ResultEntries, ListFilesNestAndALoopIsReportedOnce) {
    env.set("VX_LIST_DIR", "lists");
    dir.write("lists/a.lst", "# first\n\n\"@$VX_LIST_DIR/b.lst\"\nmissing-a.xml\n");
    dir.write("lists/b.lst", "@lists/a.lst\n@${VX_LIST_DIR}/b.lst\n  missing-b.xml  \n@lists/a.lst\n");
    process("@lists/a.lst");
    EXPECT_EQ(issues(), (std::vector<std::string>{
                            "ERROR: Recursive list file \"lists/a.lst\" specified!",
                            "ERROR: Recursive list file \"lists/b.lst\" specified!",
                            "ERROR: Non-existing result file \"missing-b.xml\" specified!",
                            "ERROR: Non-existing result file \"missing-a.xml\" specified!"}));
    // A later entry reads the lists afresh: b -> a -> b loops once, and a, named by b again, is
    // not read again.
    process("@lists/b.lst");
    const std::vector<std::string> texts = issues();
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 4, texts.end()),
              (std::vector<std::string>{"ERROR: Recursive list file \"lists/b.lst\" specified!",
                                        "ERROR: Non-existing result file \"missing-a.xml\" specified!",
                                        "ERROR: Non-existing result file \"missing-b.xml\" specified!"}));
    const std::string warning = "Warning: list file \"lists/a.lst\" specified again in \"lists/b.lst\"! It is read only once.\n";
    EXPECT_TRUE(out.str().ends_with(warning)) << out.str();
}

// A chain of list files, each naming the next and a result file of its own; the last one
// names only its result file.
void writeListChain(vxtest::TempDir& dir, std::size_t lists) {
    for (std::size_t i = 0; i < lists; ++i) {
        const std::string n = std::to_string(i);
        dir.write("r" + n + ".xml", "<testsuite name=\"s" + n + "\"><testcase name=\"c\"/></testsuite>");
        const std::string next = i + 1 < lists ? "@l" + std::to_string(i + 1) + ".lst\n" : "";
        dir.write("l" + n + ".lst", next + "r" + n + ".xml\n");
    }
}

// List files nest as deep as the limit; a deeper one is an error naming it, and every file
// named above it is still read.
TEST_F(ResultEntries, ListFilesNestUpToTheDepthLimit) {
    const std::string limit = std::to_string(zol::kMaxListFileDepth);
    for (const std::size_t lists : {zol::kMaxListFileDepth, zol::kMaxListFileDepth + 1}) {
        SCOPED_TRACE(lists);
        root.suites.clear();
        root.annotations.clear();
        out.str("");
        writeListChain(dir, lists);
        process("@l0.lst");
        const std::size_t read = std::min(lists, zol::kMaxListFileDepth);
        EXPECT_EQ(root.suites.objectCount(), read);
        EXPECT_TRUE(root.suites.first("s0"));
        EXPECT_TRUE(root.suites.first("s" + std::to_string(read - 1)));
        const std::string problem = "file \"l" + limit + ".lst\" specified more than " + limit + " levels deep!";
        if (lists <= zol::kMaxListFileDepth) {
            EXPECT_EQ(issues(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(out.str(), "Error: list " + problem + "\n");
            EXPECT_EQ(issues(), std::vector<std::string>{"ERROR: List " + problem});
        }
    }
}

// A result file of one suite "s<n>" with one case.
void writeResult(vxtest::TempDir& dir, std::size_t n) {
    dir.write("r" + std::to_string(n) + ".xml",
              "<testsuite name=\"s" + std::to_string(n) + "\"><testcase name=\"c\"/></testsuite>");
}

// Lists that each name the next one twice are each read once: the report holds the one case
// the last one names, and each second naming is a warning that names both lists.
TEST_F(ResultEntries, AListNamedTwiceIsReadOnce) {
    const std::size_t lists = 10;
    writeResult(dir, 0);
    std::string warnings;
    for (std::size_t i = 0; i < lists; ++i) {
        const std::string self = "l" + std::to_string(i) + ".lst", next = "l" + std::to_string(i + 1) + ".lst";
        dir.write(self, i + 1 < lists ? "@" + next + "\n@" + next + "\n" : "r0.xml\n");
        // The deepest list names its next one again first.
        if (i + 1 < lists)
            warnings = "Warning: list file \"" + next + "\" specified again in \"" + self + "\"! It is read only once.\n" +
                       warnings;
    }
    process("@l0.lst");
    EXPECT_EQ(out.str(), warnings);
    EXPECT_EQ(root.suites.objectCount(), 1u);
    ASSERT_TRUE(root.suites.first("s0"));
    EXPECT_EQ(root.suites.first("s0")->cases.objectCount(), 1u);
    EXPECT_EQ(issues(), std::vector<std::string>{});
}

// Within one push a list file is read once by whatever name it is given (another spelling, a
// symbolic or a hard link).
TEST_F(ResultEntries, AListIsReadOncePerPushByAnyName) {
    writeResult(dir, 0);
    dir.write("a.lst", "r0.xml\n");
    dir.write("self.lst", "@self.lst\n");
    fs::create_symlink("a.lst", dir.path() / "linked.lst");
    fs::create_hard_link(dir.path() / "a.lst", dir.path() / "hard.lst");
    zol::Messages messages(std::cout);
    zol::ResultEntries reader("", root, log, messages);
    for (const char* entry : {"@a.lst", "@self.lst", "@./a.lst", "@linked.lst", "@hard.lst", "@self.lst"})
        reader.process(entry);
    EXPECT_EQ(out.str(), "Error: recursive list file \"self.lst\" specified!\n"
                         "Warning: list file \"./a.lst\" specified again! It is read only once.\n"
                         "Warning: list file \"linked.lst\" specified again! It is read only once.\n"
                         "Warning: list file \"hard.lst\" specified again! It is read only once.\n"
                         "Warning: list file \"self.lst\" specified again! It is read only once.\n");
    EXPECT_EQ(root.suites.objectCount(), 1u);
    EXPECT_EQ(log.str(), " " + path("r0.xml") + "\n");
    EXPECT_EQ(issues(), std::vector<std::string>{"ERROR: Recursive list file \"self.lst\" specified!"});
}

// Past the push's bound on listed entries, each list file met is an error naming it; what was
// gathered before and the entries of the push itself are still read.
TEST_F(ResultEntries, ListedEntriesEndAtTheBound) {
    for (std::size_t i = 0; i < 6; ++i) writeResult(dir, i);
    dir.write("a.lst", "r0.xml\n# not an entry\n\nr1.xml\n@b.lst\n");
    dir.write("b.lst", "r2.xml\nr3.xml\nr4.xml\n");
    dir.write("c.lst", "r4.xml\n");
    zol::Messages messages(std::cout);
    zol::ResultEntries reader("", root, log, messages, 5);
    for (const char* entry : {"@a.lst", "r5.xml", "@c.lst"}) reader.process(entry);
    for (const char* kept : {"s0", "s1", "s2", "s3", "s5"}) EXPECT_TRUE(root.suites.first(kept)) << kept;
    EXPECT_FALSE(root.suites.first("s4"));
    EXPECT_EQ(out.str(),
              "Error: list file \"b.lst\" specified past 5 listed entries in all! Its further entries are left out.\n"
              "Error: list file \"c.lst\" specified past 5 listed entries in all! Its further entries are left out.\n");
    EXPECT_EQ(issues().front(),
              "ERROR: List file \"b.lst\" specified past 5 listed entries in all! Its further entries are left out.");
}

// A line whose references expand it past the bound is an error naming the list and the line;
// the list's other entries are read.
TEST_F(ResultEntries, AnEntryExpandingPastTheBoundIsAnErrorNamingItsLine) {
    std::string many;
    for (int i = 0; i < 50; ++i) many += "$VX_MANY";
    env.set("VX_MANY", many);
    writeResult(dir, 0);
    writeResult(dir, 1);
    dir.write("l.lst", "r0.xml\n# $VX_MANY\n$VX_MANY\nr1.xml\n");
    process("@l.lst");
    const std::string problem = "ist file \"l.lst\" line 3 expands to more than 65536 characters!";
    EXPECT_EQ(out.str(), "Error: l" + problem + "\n");
    EXPECT_EQ(issues(), std::vector<std::string>{"ERROR: L" + problem});
    EXPECT_TRUE(root.suites.first("s0"));
    EXPECT_TRUE(root.suites.first("s1"));
}

// Without a working folder a relative entry is an error naming it, and the others are read.
TEST_F(ResultEntries, RelativeEntriesWithoutAWorkingFolderAreErrors) {
    dir.write("out/r.xml", "<testsuite name=\"s\"><testcase name=\"c\"/></testsuite>");
    dir.write("all.lst", path("out/r.xml") + "\n");
    fs::create_directories(dir.path() / "gone");
    fs::current_path(dir.path() / "gone");
    fs::remove(dir.path() / "gone");
    const std::vector<std::string> relative = {"out/r.xml", "out/*.xml", "@all.lst"};
    for (const std::string& entry : relative) process(entry);
    process(path("out/*.xml"));
    process("@" + path("all.lst"));
    std::string expected;
    for (const std::string& entry : relative)
        expected += "Error: inaccessible result entry \"" + entry +
                    "\" specified! Unable to resolve the relative path \"" +
                    (entry.front() == '@' ? entry.substr(1) : entry) +
                    "\": the working folder no longer exists or cannot be read.\n";
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(log.str(), " " + path("out/r.xml") + "\n " + path("out/r.xml") + "\n");
}

TEST_F(ResultEntries, TextLikeExtensions) {
    for (const char* file : {"a.log", "a.TXT", "a.text", "a.md", "a.markdown", "a.html", "a.htm", "a.wrn", "a.err",
                             "a.url", "a.desktop", "a.webloc"})
        EXPECT_TRUE(zol::isTextLikeFile(file)) << file;
    for (const char* file : {"a.xml", "a.XML", "a.csv", "log", "a.log.xml"}) EXPECT_FALSE(zol::isTextLikeFile(file)) << file;
}

}  // namespace
