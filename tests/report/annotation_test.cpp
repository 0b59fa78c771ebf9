// Annotation content: gzip streams, attached files (local, web, links, refused and missing),
// the attachment markup, issue comments and their CSV form.
#include "net/mime.h"
#include "report/gzip.h"
#include "report/suite.h"
#include "support/report_tree.h"
#include "support/scoped_cwd.h"
#include "support/temp_dir.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <vector>
#include <sys/stat.h>

using namespace zol::reporter;

namespace {

std::string allBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = i < 256 ? static_cast<char>(i) : static_cast<char>(random() & 0xFF);
    return bytes;
}

TEST(Gzip, BinaryContentSurvivesARoundTrip)
{
    for (std::size_t size : {std::size_t{1}, std::size_t{256}, std::size_t{4095}, std::size_t{4097}, std::size_t{300000}}) {
        const std::string bytes = allBytes(size);
        EXPECT_EQ(gzipDecompress(gzipCompress(bytes)), bytes) << size;
    }
    EXPECT_EQ(gzipCompress(""), "");
    EXPECT_EQ(gzipDecompress(""), "");
}

TEST(Gzip, SameBytesEveryTimeWithoutNameOrTime)
{
    const std::string first = gzipCompress("report text");
    EXPECT_EQ(gzipCompress("report text"), first);
    ASSERT_GE(first.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(first[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(first[1]), 0x8B);
    EXPECT_EQ(first[3], 0) << "no file name or comment flags";
    EXPECT_EQ(first.substr(4, 4), std::string(4, '\0')) << "modification time 0";
}

TEST(Gzip, DamagedStreamThrows)
{
    std::string damaged = gzipCompress(allBytes(1000));
    damaged.resize(damaged.size() / 2);
    EXPECT_ANY_THROW(gzipDecompress(damaged));
}

class AttachedFiles : public ::testing::Test {
protected:
    vxtest::TempDir dir;
    Suite suite{"s"};
    Annotation* note = suite.annotations.add("note");

    void attach(const std::string& file, const std::string& name = "", bool link = false)
    {
        FileInfo info;
        info.file = file;
        info.file_name = name;
        info.link_file = link;
        note->setFile(info);
    }
};

TEST_F(AttachedFiles, RelativePathBecomesANormalFileAddress)
{
    const std::string bytes = allBytes(10000);
    dir.write("out.txt", bytes);
    boost::filesystem::create_directories(dir.path() / "logs");
    vxtest::ScopedWorkingFolder here(dir.path());
    attach("  logs/../out.txt ");
    EXPECT_EQ(note->file, "file://" + (dir.path() / "out.txt").string());
    EXPECT_EQ(note->file_name, "out.txt");
    EXPECT_EQ(note->mime_type, zol::guessMimeType(".txt", (dir.path() / "out.txt").string()));
    EXPECT_FALSE(note->link_file);
    EXPECT_EQ(gzipDecompress(note->gzipContent()), bytes);
}

TEST_F(AttachedFiles, AddressForms)
{
    attach("/a/b/../c.txt", "", true);
    EXPECT_EQ(note->file, "file:///a/c.txt");
    attach("//server/share/x", "", true);
    EXPECT_EQ(note->file, "file://server/share/x");
    attach("s3://bucket/key.log", "", true);
    EXPECT_EQ(note->file, "s3://bucket/key.log");
    EXPECT_EQ(note->file_name, "key.log");
    attach("icon@2x.png", "", true);  // a local name keeps its '@'
    EXPECT_EQ(note->file_name, "icon@2x.png");
    attach("", "", false);
    EXPECT_EQ(note->file, "");
    EXPECT_EQ(note->mime_type, "");
    EXPECT_EQ(note->gzipContent(), "");
}

TEST_F(AttachedFiles, OwnFileNameDecidesTheMimeType)
{
    const std::string path = dir.write("data.bin", "plain words").string();
    attach(path, "report.md");
    EXPECT_EQ(note->file_name, "report.md");
    EXPECT_EQ(note->mime_type, "text/markdown");
}

TEST_F(AttachedFiles, GivenContentAndTypeAreKept)
{
    FileInfo info{"/nowhere/x.log", "", "text/x-own", false, gzipCompress("given")};
    note->setFile(info);
    EXPECT_EQ(note->mime_type, "text/x-own");
    EXPECT_EQ(gzipDecompress(note->gzipContent()), "given");
}

TEST_F(AttachedFiles, WebLinkFetchesNothing)
{
    attach("https://ci.example/build/report.log", "", true);
    EXPECT_EQ(note->file, "https://ci.example/build/report.log");
    EXPECT_EQ(note->file_name, "report.log");
    EXPECT_EQ(note->mime_type, "application/octet-stream");
    EXPECT_TRUE(note->gzipContent().empty());
}

struct FailureCase {
    const char* title;
    const char* file;  // relative to the test folder unless it has a scheme
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.title; }

class FailedFetch : public AttachedFiles, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedFetch, LeavesTheReasonAsPlainText)
{
    dir.write("folder/inside.txt", "x");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    const std::string file = GetParam().file;
    attach(file.find(':') == std::string::npos ? (dir.path() / file).string() : file);
    EXPECT_EQ(note->mime_type, "text/plain");
    EXPECT_EQ(gzipDecompress(note->gzipContent()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedFetch,
    ::testing::Values(FailureCase{"MissingFile", "missing.txt", "The system cannot find the file specified."},
                      FailureCase{"MissingFileAddress", "file:///no/such/file.txt",
                                  "The system cannot find the file specified."},
                      FailureCase{"FifoRefused", "pipe", "The specified path is not a regular file."},
                      FailureCase{"FolderRefused", "folder", "The specified path is not a regular file."},
                      FailureCase{"OtherScheme", "ftp://host/file.txt", "Unknown URL type."},
                      FailureCase{"SchemeInCapitals", "HTTP://host/file.txt", "Unknown URL type."}),
    vxtest::PrintedName());

TEST_F(AttachedFiles, WebFetchFailureIsPlainTextContent)
{
    attach("http://127.0.0.1:9/report.txt");
    EXPECT_EQ(note->mime_type, "text/plain");
    EXPECT_FALSE(gzipDecompress(note->gzipContent()).empty());
}

TEST_F(AttachedFiles, EmptyFileHasNoContent)
{
    attach(dir.write("empty.txt", "").string());
    EXPECT_TRUE(note->gzipContent().empty());
    EXPECT_EQ(note->mime_type, "text/plain");
}

TEST(AnnotationText, SetContentReplacesTheFile)
{
    Suite suite("s");
    Annotation* note = suite.annotations.add("note");
    note->setFile(FileInfo{"https://x/y.log", "", "", true, ""});
    note->setContent("hello", "text/html");
    EXPECT_EQ(note->file, "");
    EXPECT_EQ(note->file_name, "");
    EXPECT_EQ(note->mime_type, "text/html");
    EXPECT_FALSE(note->link_file);
    EXPECT_EQ(gzipDecompress(note->gzipContent()), "hello");
    note->setContent("", "text/plain");
    EXPECT_TRUE(note->gzipContent().empty());
}

TEST(AnnotationText, MarkupAddsSiblingAttachments)
{
    vxtest::TempDir dir;
    dir.write("out/a.png", "PNG");
    dir.write("out/b.log", "log line");
    vxtest::ScopedWorkingFolder here(dir.path());
    Suite suite("s");
    Annotation* note = suite.annotations.add("output");
    const std::string text = "see [[ATTACHMENT|out/a.png|Screenshot]] and [[ATTACHMENT|out/b.log]], "
                             "[[ATTACHMENT|out/gone.txt|Gone]], [[ATTACHMENT||empty]] [[ATTACHMENT|out/b.log|]]";
    note->setTextWithAttachments(text, suite.annotations);
    const std::string a = "file://" + (dir.path() / "out/a.png").string();
    const std::string b = "file://" + (dir.path() / "out/b.log").string();
    EXPECT_EQ(vxtest::reportTree(suite),
              "suite \"s\" folder\n"
              "  annotation \"output\" Info mime=\"text/plain\" content=\"" + text + "\"\n"
              "  annotation \"a.png\" Info file=\"" + a + "\" name=\"a.png\" mime=\"" + zol::guessMimeType(".png", a.substr(7)) + "\" content=\"PNG\" "
              "description=\"Screenshot\"\n"
              "  annotation \"b.log\" Info file=\"" + b + "\" name=\"b.log\" mime=\"text/plain\" content=\"log line\" "
              "description=\"out/b.log\"\n"
              "  annotation \"gone.txt\" Warn description=\"The system cannot find the path specified: "
              "\"out/gone.txt\"\"\n"
              "  annotation \"b.log\" Info file=\"" + b + "\" name=\"b.log\" mime=\"text/plain\" content=\"log line\" "
              "description=\"out/b.log\"\n");
}

TEST(AnnotationComments, AddCommentJoinsTheLabel)
{
    Suite suite("s");
    Annotation* note = suite.annotations.add("note");
    Comment* c = note->addComment("Error", "file", ".xml");
    EXPECT_EQ(c->name, "Error: file.xml");
    EXPECT_EQ(c->description, "");
    note->addComment("Error", "file", ".xml");
    ASSERT_NE(note->findComments("error: FILE.xml"), nullptr);
    EXPECT_EQ(note->findComments("error: FILE.xml")->second.size(), 2u);
    note->clearComments();
    EXPECT_TRUE(note->comments.empty());
    EXPECT_TRUE(note->children.empty());
}

TEST(Issues, LabelsRowsAndDuplicates)
{
    Suite suite("s");
    Annotation* note = suite.annotations.add("a.cpp");
    note->addIssue(AnnotationLevel::error, "7", "3", "", "R,1", "say \"hi\", twice");
    note->addIssue(AnnotationLevel::error, "7", "3", "", "R,1", "say \"hi\", twice");
    note->addIssue(AnnotationLevel::warn, "12345", "1", "style, naming", "R2", "line one\r\nline two");
    note->addIssue(AnnotationLevel::debug, "1\n2", "4,5", "c\"at", "R3", "m");
    EXPECT_EQ(note->level, AnnotationLevel::error);
    EXPECT_EQ(vxtest::reportTree(*note),
              "annotation \"a.cpp\" Error\n"
              "  comment \"h0007\" description=\"7,3,h,R;1,say 'hi'; twice\"\n"
              "  comment \"m12345\" description=\"12345,1,m,R2,[style; naming] line one  line two\"\n"
              "  comment \"l01 2\" description=\"1 2,4;5,l,R3,[c'at] m\"\n");
}

TEST(Issues, LevelOnlyRises)
{
    Suite suite("s");
    Annotation* note = suite.annotations.add("a.cpp");
    note->level = AnnotationLevel::fatal;
    note->addIssue(AnnotationLevel::warn, "1", "1", "", "R", "m");
    EXPECT_EQ(note->level, AnnotationLevel::fatal);
}

TEST(Issues, CsvOrderedByLabelAndCounted)
{
    Suite suite("s");
    Annotation* note = suite.annotations.add("a.cpp");
    EXPECT_EQ(note->issuesToCsv(), (IssueCounts{0, 0, 0}));
    EXPECT_TRUE(note->gzipContent().empty());
    note->addIssue(AnnotationLevel::warn, "3", "1", "", "R", "m3");
    note->addIssue(AnnotationLevel::fatal, "10", "1", "", "R", "h10");
    note->addIssue(AnnotationLevel::trace, "1", "1", "", "R", "l1");
    note->addIssue(AnnotationLevel::error, "2", "1", "", "R", "h2");
    EXPECT_EQ(note->issuesToCsv(), (IssueCounts{2, 1, 1}));
    EXPECT_TRUE(note->comments.empty());
    EXPECT_EQ(note->mime_type, "text/csv");
    EXPECT_EQ(gzipDecompress(note->gzipContent()), "2,1,h,R,h2\n10,1,h,R,h10\n1,1,l,R,l1\n3,1,m,R,m3\n");
}

// The duplicate rule looks at every comment present, however it was added, with the label's
// letter case not counting and the text's counting.
TEST(Issues, DuplicateRuleSeesEveryComment)
{
    Suite suite("s");
    Annotation* note = suite.annotations.add("a.cpp");
    EXPECT_FALSE(note->hasComment("h0001", "row"));
    note->comments.add("h0001")->description = "row";
    EXPECT_TRUE(note->hasComment("h0001", "row"));
    EXPECT_TRUE(note->hasComment("H0001", "row"));
    EXPECT_FALSE(note->hasComment("h0001", "Row"));
    EXPECT_FALSE(note->hasComment("h0002", "row"));
    EXPECT_TRUE(note->hasComment(std::string_view("h0001\0tail", 10), "row"));
    note->comments.add("m0001")->description = "other";
    EXPECT_TRUE(note->hasComment("m0001", "other"));
    EXPECT_FALSE(note->hasComment("m0001", "row"));

    note->clearComments();
    EXPECT_FALSE(note->hasComment("h0001", "row"));
    note->comments.add("h0001")->description = "again";
    EXPECT_TRUE(note->hasComment("h0001", "again"));
    EXPECT_FALSE(note->hasComment("h0001", "row"));

    // An unnamed comment answers to the empty label only, not to the name it is given.
    note->comments.add("")->description = "plain";
    EXPECT_TRUE(note->hasComment("", "plain"));
    EXPECT_FALSE(note->hasComment("Comment_1", "plain"));
    EXPECT_TRUE(note->hasComment("h0001", "again"));
}

// Many findings on one line and without a line: each distinct one is kept once, in the order
// of adding, also after a merge of the same findings.
TEST(Issues, ManyFindingsOnOneLineKeepOneOfEachInOrder)
{
    Suite file("file");
    Suite* analysis = file.addStaticAnalysisSuite("one.xml", "/src");
    Annotation* note = analysis->issueAnnotation("lib", "a.cpp");
    std::vector<std::string> rows;
    for (int i = 0; i < 1500; ++i) {
        const std::string message = "finding " + std::to_string(i % 500);
        const std::string line = (i / 500) % 2 ? "1" : "";
        note->addIssue(AnnotationLevel::warn, line, "", "", "R", message);
        const std::string row = line + ",,m,R," + message;
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    auto commentRows = [](const Annotation& annotation) {
        std::vector<std::string> result;
        for (const ReportObject* child : annotation.children)
            result.push_back(child->description);
        return result;
    };
    ASSERT_EQ(rows.size(), 1000u);
    EXPECT_EQ(commentRows(*note), rows);

    Suite target("report");
    target.merge(file);
    target.merge(file);
    const Suite* merged = target.suites.first("Static Analysis");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(commentRows(*merged->cases.first("lib")->annotations.first("a.cpp")), rows);
}

}  // namespace
