// Output of JUnit suites and cases, and the files its attachment markup names.
#include "junit_reading.h"

#include "support/temp_dir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

namespace fs = boost::filesystem;
using zol::reporter::Annotation;
using zol::reporter::AnnotationLevel;
using zol::reporter::Case;
using zol::reporter::Suite;

// Without a title the second separator is left out too, so the markup has one field and not an
// empty second one.
std::string markup(const fs::path& path, const std::string& title = "") {
    return "[[ATTACHMENT|" + path.string() + (title.empty() ? "" : "|" + title) + "]]";
}

TEST(JUnitOutput, AttachmentsAreRegularFilesOnly) {
    // Report content names the files: a FIFO, a device or a folder must neither block the reading
    // nor be read, and a missing file is noted without failing the report.
    vxtest::TempDir files;
    const fs::path shot = files.write("shot.png", "PNG bytes");
    const fs::path fifo = files.path() / "pipe";
    // Nothing ever writes to this FIFO, so opening it for reading in the usual way would wait
    // without end. The kind of the file has to be known before it is opened.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = files.path() / "folder";
    fs::create_directory(folder);
    const fs::path missing = files.path() / "missing.log";
    // All five markups stand in one output, so a refused file must not keep those after it from
    // being handled. /dev/zero has no end, and reading it whole would never finish.
    const std::string output = "see " + markup(shot, "Screenshot") + " " + markup(fifo) + " " + markup(folder) +
                               " " + markup("/dev/zero") + " " + markup(missing);
    auto read = vxtest::readJUnitText("<testsuite name=\"s\"><testcase name=\"t\"><system-out>" + output +
                                      "</system-out></testcase></testsuite>");
    const Case& testCase = *vxtest::suiteAt(*read.suite, {"s"})->cases.first("t");

    const Annotation& out = *testCase.annotations.first("system-out");
    // The markup stays in the output as written; the attachments are added beside it and nothing
    // is cut out.
    EXPECT_EQ(vxtest::gunzip(out.gzipContent()), output);
    EXPECT_EQ(out.mime_type, "text/plain");

    // An attachment is found by the last part of its path, and its title becomes the description.
    const Annotation& image = *testCase.annotations.first("shot.png");
    EXPECT_EQ(image.description, "Screenshot");
    EXPECT_EQ(vxtest::gunzip(image.gzipContent()), "PNG bytes");
    EXPECT_EQ(image.file, "file://" + shot.string());

    // These names are again the last parts of the paths, so /dev/zero is looked up as "zero".
    for (const char* name : {"pipe", "folder", "zero"}) {
        const Annotation* refused = testCase.annotations.first(name);
        ASSERT_NE(refused, nullptr) << name;
        EXPECT_EQ(refused->mime_type, "text/plain") << name;
        // The content is a short note in place of the file's data, and the next check looks for
        // its reason.
        EXPECT_LT(vxtest::gunzip(refused->gzipContent()).size(), 200u) << name;
        EXPECT_NE(vxtest::gunzip(refused->gzipContent()).find("regular file"), std::string::npos) << name;
    }
    // A missing file is told apart from a refused one by its warning level and by a description
    // that gives the full path.
    const Annotation& absent = *testCase.annotations.first("missing.log");
    EXPECT_EQ(absent.level, AnnotationLevel::warn);
    EXPECT_EQ(absent.description, "The system cannot find the path specified: \"" + missing.string() + "\"");
}

TEST(JUnitOutput, SuiteOutputAndItsAttachmentsGoWithTheClassSuites) {
    vxtest::TempDir files;
    const fs::path log = files.write("run.log", "log text");
    // The output belongs to "pytest" and is written after the case, yet it has to reach "mod", the
    // suite that the case's classname makes.
    auto read = vxtest::readJUnitText("<testsuite name=\"pytest\"><testcase classname=\"mod\" name=\"t\"/>"
                                      "<system-err>warning " + markup(log, "Run log") + "</system-err></testsuite>");
    EXPECT_EQ(read.suite->suites.count("pytest"), 0u);  // held no case of its own
    const Suite& mod = *vxtest::suiteAt(*read.suite, {"mod"});
    const Annotation& context = *mod.annotations.first("Context");
    // A suite's output becomes the content of its Context annotation, under a heading line that
    // names the stream and with a line feed at its end.
    EXPECT_EQ(vxtest::gunzip(context.gzipContent()), "~~~~~ system-err ~~~~~\nwarning " + markup(log, "Run log") + "\n");
    const Annotation& attachment = *mod.annotations.first("run.log");
    EXPECT_EQ(attachment.description, "Run log");
    EXPECT_EQ(vxtest::gunzip(attachment.gzipContent()), "log text");
}

// Markup that never closes is text, however much of it there is: the file is read, never refused.
TEST(JUnitOutput, ManyUnclosedMarkupsStayText) {
    vxtest::TempDir files;
    const fs::path log = files.write("run.log", "log text");
    std::string unclosed;
    // Openings with and without a second separator alternate, and none has its closing brackets. A
    // search for the end that started anew at each of the 10000 openings would run through the
    // rest of the text every time.
    for (int i = 0; i < 10000; ++i) unclosed += i % 2 ? "[[ATTACHMENT|" : "[[ATTACHMENT|a|";
    // The one complete markup comes first and must still be found, although the text after it is
    // full of openings that lead nowhere.
    const std::string output = markup(log, "Run log") + " " + unclosed;
    auto read = vxtest::readJUnitText("<testsuite name=\"s\"><testcase name=\"t\"><system-out>" + output +
                                      "</system-out></testcase></testsuite>");
    const Suite* suite = vxtest::suiteAt(*read.suite, {"s"});
    ASSERT_NE(suite, nullptr);
    const Case& testCase = *suite->cases.first("t");
    EXPECT_EQ(vxtest::gunzip(testCase.annotations.first("system-out")->gzipContent()), output);
    EXPECT_EQ(testCase.annotations.first("run.log")->description, "Run log");
    // The output and run.log are all there is: no unclosed opening became an attachment, not even
    // those that name "a".
    EXPECT_EQ(testCase.annotations.size(), 2u);
}

TEST(JUnitOutput, EmptyOutputAddsNothing) {
    auto read = vxtest::readJUnitText(R"(<testsuite name="s">
        <testcase name="t"><system-out>   </system-out><system-err/></testcase>
        <system-out/></testsuite>)");
    const Suite& suite = *vxtest::suiteAt(*read.suite, {"s"});
    // Blank text and an empty element count alike as no output, so the suite does not even get a
    // Context annotation.
    EXPECT_TRUE(suite.annotations.empty());
    EXPECT_TRUE(suite.cases.first("t")->annotations.empty());
}

TEST(JUnitOutput, EveryCaseKeepsItsOutputInALargeReport) {
    // Several megabytes of output, so the text of suites already read is given back on the way.
    constexpr int kSuites = 300, kCases = 8;
    // The text differs for each suite and case in its numbers, its length and its letter: suite 1,
    // case 2 has 1500 + 9 letters "c". Text taken from another case, or from memory that has been
    // used again, would therefore not match.
    auto output = [](int suite, int test) {
        return "suite " + std::to_string(suite) + " case " + std::to_string(test) + " " +
               std::string(1500 + static_cast<std::size_t>(suite * 7 + test) % 400, static_cast<char>('a' + test));
    };
    std::string xml = "<testsuites name=\"large\">\n";
    for (int s = 0; s < kSuites; ++s) {
        xml += "<testsuite name=\"S" + std::to_string(s) + "\">\n";
        for (int t = 0; t < kCases; ++t)
            xml += "<testcase name=\"t" + std::to_string(t) + "\"><system-out>" + output(s, t) +
                   "</system-out></testcase>\n";
        xml += "<system-err>end of S" + std::to_string(s) + "</system-err></testsuite>\n";
    }
    xml += "</testsuites>\n";
    // Keeps the premise true if the counts are changed: 2400 outputs of about 1700 letters are
    // some 4.08 million bytes, and the markup takes the document past 4 MiB, which is 4,194,304.
    ASSERT_GT(xml.size(), 4u << 20);

    auto read = vxtest::readJUnitText(xml);
    // The checks begin only after the whole document has been read, when the text of the early
    // suites has long been given back, so each output must have been kept by its own annotation.
    int checked = 0;
    for (int s = 0; s < kSuites; ++s) {
        const zol::reporter::Suite* suite = read.suite->suites.first("S" + std::to_string(s));
        ASSERT_NE(suite, nullptr) << s;
        for (int t = 0; t < kCases; ++t) {
            const zol::reporter::Case* testCase = suite->cases.first("t" + std::to_string(t));
            ASSERT_NE(testCase, nullptr) << s << "/" << t;
            const Annotation* out = testCase->annotations.first("system-out");
            ASSERT_NE(out, nullptr) << s << "/" << t;
            // This stops at the first difference, so a general fault does not print thousands of
            // long texts.
            ASSERT_EQ(zol::reporter::gzipDecompress(out->gzipContent()), output(s, t)) << s << "/" << t;
            ++checked;
        }
    }
    EXPECT_EQ(checked, kSuites * kCases);
}

}  // namespace
