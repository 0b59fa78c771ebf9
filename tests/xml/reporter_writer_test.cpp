/*
 * Builds report trees in memory, has them written as XML and checks the resulting files. Most
 * tests go through the fixture's write(), which opens a context on a path in a temporary directory
 * and reads back the file the writer names. One small tree serves three tests: it is compared byte
 * for byte with a stored document, written again beside an earlier file, and sent to a full disk.
 * The remaining tests cover durations, text made fit for XML, peak memory, symbolic links and file
 * permissions.
 */
#include "xml/reporter_writer.h"

#include "files/output_file.h"
#include "report/suite.h"
#include "support/heap_peak.h"
#include "support/report_dump.h"
#include "support/temp_dir.h"
#include "system/error.h"
#include "xml/xml_context.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>

#include <cstdio>
#include <limits>

namespace fs = boost::filesystem;
using namespace zol::reporter;

namespace {

// The test of the empty root spells this text out in its expected document, so the two have to
// change together.
constexpr const char* kProduct = "Vorlandix/2.20";

// Gives the same bytes on each run, as a comparison with a stored file needs: 0, 37, 74, 111, 148,
// 185, 222, 3 and so on. As 37 is odd, no value repeats within the first 256, and many lie above
// 127.
std::string bytes(std::size_t count) {
    std::string data;
    for (std::size_t i = 0; i < count; ++i) data.push_back(static_cast<char>(i * 37 % 256));
    return data;
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// A small tree that touches every rule of the format: presence of optional attributes,
// container orders, level and status words, link and content rules, escaping and CDATA splits.
void buildSmallTree(Suite& root) {
    Annotation* link = root.annotations.add("b");
    link->level = static_cast<AnnotationLevel>(7);
    link->file = "https://example.com/log.txt";
    link->file_name = "log.txt";
    link->mime_type = "application/octet-stream";
    link->link_file = true;
    link->setGzipContent("not written for a link");

    // Two annotations share the name "A" and come after "b", so both the order of names and the
    // handling of equal names show in the document.
    Annotation* first = root.annotations.add("A");
    first->level = AnnotationLevel::error;
    first->description = "a <b> & \"c\"\tnew\nline";
    first->mime_type = "application/octet-stream";
    first->setGzipContent(bytes(50));

    Annotation* second = root.annotations.add("A");
    second->level = AnnotationLevel::trace;
    second->comments.add("Empty");
    second->comments.add("Client version")->description = "2.20";
    // Differs from the comment before it only in the case of one letter, so a lookup that ignores
    // case would be noticed.
    second->comments.add("client version")->description = "again";
    second->custom_data["key"] = "value";

    // The value contains "]]>", which would end a CDATA section early, so the writer has to split
    // it over two sections.
    root.custom_data["b"] = "x]]>y";
    root.custom_data["B"] = "upper";

    Suite* unit = vxtest::addFixedSuite(root, "Unit");
    unit->description = "Unit tests";
    unit->runner = "ci-host";
    unit->cached = 42;
    unit->source_file = "/src/unit";
    vxtest::addFixedCase(*unit, "passes", CaseStatus::passed, 1.5);
    // Ten million shows the number format: fixed notation gives 10000000.000000, where a general
    // format such as %g would give 1e+07.
    Case* fails = vxtest::addFixedCase(*unit, "fails", CaseStatus::failed, 10000000);
    fails->description = "expected 1, got 2";
    Annotation* stack = fails->annotations.add("stack");
    stack->level = AnnotationLevel::warn;
    stack->comments.add("at")->description = "foo() in <unit.cpp>";
    fails->custom_data["retries"] = "2";
    vxtest::addFixedCase(*unit, "skipped", CaseStatus::ignored, 0);
    // The name is joined from two literals because a hex escape takes in all hex digits that
    // follow: "\x01char" would swallow the 'c'.
    vxtest::addFixedCase(*unit, std::string("control\x01") + "char", static_cast<CaseStatus>(9), 0.25);

    vxtest::addFixedSuite(root, "Empty")->start_time = "";

    Suite* inner = vxtest::addFixedSuite(*vxtest::addFixedSuite(root, "Folder"), "Inner \xE6\xB5\x8B\xE8\xAF\x95 \xF0\x9F\x98\x80");
    vxtest::addFixedCase(*inner, "running", CaseStatus::in_progress, 2);
    vxtest::addFixedCase(*inner, "na", CaseStatus::not_applicable, 0);
    // The two cases add up to 2, so the written number tells which of the two was used.
    inner->duration = 100;  // a suite's own duration stands for its cases'

    vxtest::addFixedCase(root, "Loose", CaseStatus::errored, 3);
}

class ReporterWriterTest : public ::testing::Test {
protected:
    // The document written, from the file made for it (path() the first time).
    std::string write(const Suite& root) {
        zol::XmlContext context(path().string(), "", "");
        // Reads the file the writer names, not path(). A test that writes in a loop gets a new
        // file each time, and path() would keep showing the first document.
        return vxtest::readFile(zol::writeReporterXml(context, root, kProduct));
    }
    fs::path path() const { return dir_.path() / "report.xml"; }

    vxtest::TempDir dir_;
};

TEST_F(ReporterWriterTest, WritesTheDocumentInItsExactShape) {
    Suite root("report");
    buildSmallTree(root);
    EXPECT_EQ(vxtest::readFile(fs::path(VX_TEST_DATA_DIR) / "reporter" / "small_tree.xml"), write(root));
}

TEST_F(ReporterWriterTest, NegativeAndNegativeZeroDurationsAreWrittenAsZero) {
    Suite root("report");
    Suite* suite = vxtest::addFixedSuite(root, "S");
    // Negative zero compares equal to zero, so a plain "less than zero" check lets it through, and
    // %f would print it as "-0.000000".
    vxtest::addFixedCase(*suite, "minus zero", CaseStatus::passed, 1)->fixDuration(-0.0);
    vxtest::addFixedCase(*suite, "minus five", CaseStatus::passed, 1)->fixDuration(-5.0);
    const std::string written = write(root);
    EXPECT_EQ(written.find("-0.000000"), std::string::npos) << written;
    EXPECT_EQ(written.find("duration=\"-"), std::string::npos) << written;
}

// Two cases of time="1e305" each last a finite time; their suite and folder totals are written
// as the largest finite number, never as "inf".
TEST_F(ReporterWriterTest, TotalsOfHugeDurationsAreWrittenAsNumbers) {
    Suite root("report");
    Suite* suite = vxtest::addFixedSuite(*vxtest::addFixedSuite(root, "Folder"), "S");
    // The sum, 2e308, is beyond the largest double, about 1.8e308, and becomes infinity in plain
    // addition.
    vxtest::addFixedCase(*suite, "a", CaseStatus::passed, 1e308);
    vxtest::addFixedCase(*suite, "b", CaseStatus::passed, 1e308);
    const std::string written = write(root);
    // Searches the whole document, so no name used in this tree may contain "inf".
    EXPECT_EQ(written.find("inf"), std::string::npos) << written;
    // The largest double takes 309 digits, a point and 6 decimals in %f; with the attribute name
    // and quotes that makes 327 characters, which fits.
    char largest[400];
    std::snprintf(largest, sizeof largest, "duration=\"%f\"", std::numeric_limits<double>::max());
    std::size_t count = 0;
    for (std::size_t at = written.find(largest); at != std::string::npos; at = written.find(largest, at + 1)) ++count;
    // The cases themselves are written as 1e308 and do not match.
    EXPECT_EQ(count, 2u) << written;  // the suite and its folder
}

TEST_F(ReporterWriterTest, AnEmptyRootHasOnlyItsTwoAttributes) {
    Suite root("report");
    root.description = "not written";
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
              "<reporter product_version=\"Vorlandix/2.20\" schema_version=\"1.0\"/>\n",
              write(root));
}

// Characters that XML 1.0 forbids become one blank each, however many bytes they take: the three
// bytes of U+FFFE give a single blank, and the second blank in that row was there before. Stray
// Latin-1 bytes are turned into UTF-8.
TEST_F(ReporterWriterTest, TextsAreMadeXmlSafe) {
    Suite root("report");
    struct Case {
        std::string value;
        std::string written;
    } cases[] = {
        {"tab\tstays", "tab&#x9;stays"},
        {std::string("zero\0byte", 9), "zero byte"},
        {"bell\x07" "and\x1f" "unit", "bell and unit"},
        {"emoji \xF0\x9F\x98\x80 stays", "emoji \xF0\x9F\x98\x80 stays"},
        {"\xEF\xBF\xBE not a character", "  not a character"},  // U+FFFE
        {"latin-1 \xE9t\xE9", "latin-1 \xC3\xA9t\xC3\xA9"},
        // Long enough to be made safe in many pieces, which end anywhere in its characters.
        {repeated("x\xE9 \xE2\x9C\x93 \xF0\x9F\x98\x80", 80000), repeated("x\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80", 80000)},
    };
    for (const auto& [value, written] : cases) {
        // Both containers are emptied so that a match can only come from the current row.
        root.custom_data.clear();
        root.custom_data["k"] = value;
        root.annotations.clear();
        root.annotations.add("a")->description = value;
        const std::string document = write(root);
        EXPECT_NE(std::string::npos, document.find("<annotation name=\"a\" description=\"" + written + "\""))
            << document;
        // An XML reader turns a raw tab in an attribute into a blank, so it is written as a
        // reference there. CDATA knows no references, so the tab stays raw.
        const std::string cdata = written == "tab&#x9;stays" ? std::string("tab\tstays") : written;
        EXPECT_NE(std::string::npos, document.find("<![CDATA[" + cdata + "]]>")) << document;
    }
}

// A long text that is no plain ASCII costs one copy on its way out, not its 16-bit form.
TEST_F(ReporterWriterTest, ALongTextIsMadeSafeWithOneCopy) {
    if (!vxtest::HeapPeak::available()) GTEST_SKIP() << "heap counting needs a sanitizer build";
    // A zero byte and a control character become blanks, so the safe text is as long.
    const std::string text = repeated(std::string("ab \xE2\x9C\x93 \xF0\x9F\x98\x80 x\0\x01", 15), 600000);
    Suite root("report");
    root.annotations.add("a")->description = text;
    zol::XmlContext context(path().string(), "", "");
    std::size_t peak = 0;
    {
        // The tree, the text and the context exist before this object, and the file is read back
        // after it is gone, so the block holds little besides the write itself.
        const vxtest::HeapPeak heap;
        zol::writeReporterXml(context, root, kProduct);
        peak = heap.bytes();
    }
    const std::string safe = repeated("ab \xE2\x9C\x93 \xF0\x9F\x98\x80 x  ", 600000);
    EXPECT_NE(vxtest::readFile(path()).find("description=\"" + safe + "\""), std::string::npos);
    // The limit is 11,250,000 bytes. A UTF-16 form would need 11 units or 22 bytes for each piece,
    // 13,200,000 in all, and so would exceed it alone.
    EXPECT_LE(peak, text.size() + text.size() / 4);
}

// A file at the path, even one written before, stays as it is: the new one is made beside it.
TEST_F(ReporterWriterTest, WritingAgainLeavesTheEarlierFile) {
    zol::XmlContext context(path().string(), "", "");
    Suite big("report");
    buildSmallTree(big);
    EXPECT_EQ(zol::writeReporterXml(context, big, kProduct), path().string());
    Suite empty("report");
    const std::string second = zol::writeReporterXml(context, empty, kProduct);
    EXPECT_NE(second, path().string());
    // Searching backwards from position 0 can only match at the start, so this checks that the new
    // file has the same directory and the same beginning of its name.
    EXPECT_EQ(second.rfind((dir_.path() / "report.").string(), 0), 0u) << second;
    EXPECT_EQ(vxtest::readFile(fs::path(VX_TEST_DATA_DIR) / "reporter" / "small_tree.xml"), vxtest::readFile(path()));
    // This makes a third file from the same tree, showing that the second one holds the complete
    // empty report.
    EXPECT_EQ(write(empty), vxtest::readFile(second));
}

// Where a report came from is written like any other custom data; the readers that use
// scratch keys take them off before a tree is written.
TEST_F(ReporterWriterTest, ReservedKeysAreWrittenLikeAnyOther) {
    Suite root("report");
    root.custom_data["__VX_origin"] = "/tmp/a.xml";
    Suite* suite = vxtest::addFixedSuite(root, "s");
    suite->custom_data["__VX_metadata"] = "src";
    suite->custom_data["owner"] = "team";
    vxtest::addFixedCase(*suite, "c", CaseStatus::passed, 1);
    const std::string xml = write(root);
    for (const char* element : {"<custom_data name=\"__VX_origin\"><![CDATA[/tmp/a.xml]]></custom_data>",
                                "<custom_data name=\"__VX_metadata\"><![CDATA[src]]></custom_data>",
                                "<custom_data name=\"owner\"><![CDATA[team]]></custom_data>"})
        EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;
}

TEST_F(ReporterWriterTest, AFullDiskFailsTheWrite) {
    Suite root("report");
    buildSmallTree(root);
    // On Linux each write to this device fails with "no space left", so the error path runs
    // without filling a real disk.
    const int descriptor = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    zol::OutputFile out(descriptor, "/dev/full");
    try {
        zol::writeReporterXml(out, root, kProduct);
        FAIL() << "a report written to a full disk passed as success";
    } catch (const zol::ErrorBase& error) {
        // The name handed to OutputFile has to appear in the message, so that a user learns which
        // file failed.
        EXPECT_NE(std::string::npos, std::string(error.what()).find("/dev/full")) << error.what();
    }
}

TEST_F(ReporterWriterTest, NeverWritesThroughASymbolicLink) {
    const fs::path target = dir_.write("precious.txt", "keep me");
    fs::create_symlink(target, path());
    Suite root("report");
    zol::XmlContext context(path().string(), "", "");
    // Opening path() for writing would follow the link and overwrite its target, so the report
    // must land under another name, with link and target left as they were.
    EXPECT_NE(zol::writeReporterXml(context, root, kProduct), path().string());
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ("keep me", vxtest::readFile(target));
}

TEST_F(ReporterWriterTest, TheFileIsPrivate) {
    Suite root("report");
    write(root);
    // Compares for equality, so a single extra bit for group or others fails the test. path() is
    // the right file here because this is the first write in a fresh directory.
    EXPECT_EQ(fs::owner_read | fs::owner_write, fs::status(path()).permissions());
}

}  // namespace
