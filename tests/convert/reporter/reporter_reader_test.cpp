/*
 * Checks that a report tree written as reporter XML reads back unchanged, and that small
 * hand-written documents are read by the format's rules or stopped with a fixed error text. The
 * round trips build a tree, write it with writeText, read the file through the whole XML dispatch
 * and compare text dumps of the two trees. The small documents go around the dispatch: they are
 * loaded from memory, and the root element must be on the context's stack before the document
 * reader runs. Where annotations fetch their content, temporary files, a pipe and a local server
 * supply it.
 */
#include "convert/reporter/reporter_reader.h"

#include "convert/xml_report.h"
#include "report/suite.h"
#include "support/fake_server.h"
#include "support/report_dump.h"
#include "support/temp_dir.h"
#include "support/test_names.h"
#include "system/error.h"
#include "xml/reporter_writer.h"
#include "xml/xml_context.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <limits>
#include <map>
#include <string>

namespace fs = boost::filesystem;
using namespace zol::reporter;

namespace {

// Both writes of a round trip must pass the same value, since the two documents are compared as
// whole strings.
constexpr const char* kProduct = "Vorlandix/2.20";

// Every kind of object with every field the format carries, in values that survive a write
// and a read unchanged (no white space at the ends of texts, no link with content).
void buildFullTree(Suite& root, const vxtest::TempDir& dir) {
    Annotation* environment = root.annotations.add("Environment-1@host");
    environment->description = "push summary\nwith two lines";
    environment->setContent("aggregation log\n", "text/plain");
    environment->comments.add("Client version")->description = "2.20";
    // Comment labels ignore letter case, as CommentsAndLevels shows with "L" and "l", so this and
    // the next comment share a label and their order has to survive.
    environment->comments.add("Error")->description = "first";
    environment->comments.add("error")->description = "second ]]> with a CDATA end";
    environment->custom_data["origin"] = "push";

    FileInfo attached;
    // The file has to be on disk before setFile is called, because the annotation takes its
    // content from it.
    attached.file = dir.write("logs/build.log", "compiling\nlinking\n").string();
    root.annotations.add("build.log")->setFile(attached);

    FileInfo link;
    link.file = "https://example.com/build/42";
    // With the flag set, the annotation stands for the address alone and carries no content, so
    // the tree can be built without a network.
    link.link_file = true;
    Annotation* linked = root.annotations.add("Build");
    linked->setFile(link);
    linked->level = AnnotationLevel::debug;

    Suite* unit = vxtest::addFixedSuite(root, "Unit");
    // An XML parser turns a raw tab or line break in an attribute into a blank, so such characters
    // come back only if they are written as character references.
    unit->description = "a < b & \"c\" > d\ttab\nnew line";
    unit->runner = "ci-host";
    // 18446744073709551615 fits neither a signed 64-bit number nor a double exactly, so a detour
    // through either would change it.
    unit->cached = std::numeric_limits<std::uint64_t>::max();
    unit->source_file = "/src/unit";
    // Custom data keys, unlike comment labels, tell letter case apart: this and the next line make
    // two entries, and both must come back.
    unit->custom_data["owner"] = "team ]]> a";
    unit->custom_data["Owner"] = "letter case counts";
    const CaseStatus statuses[] = {CaseStatus::unknown, CaseStatus::in_progress, CaseStatus::failed,
                                   CaseStatus::passed, CaseStatus::not_applicable, CaseStatus::ignored,
                                   CaseStatus::errored};
    // Multiplied by 37 six times, this runs from 0.000001 to about 2565.73 over the seven cases,
    // so both tiny fractions and numbers with many digits must survive as text.
    double duration = 0.000001;
    for (CaseStatus status : statuses) {
        vxtest::addFixedCase(*unit, std::string("case ") + statusWord(status), status, duration)->description = "about it";
        duration *= 37;
    }
    // Relies on the loop above having built this name from statusWord; if the word for the failed
    // status changes, this lookup no longer finds the case.
    Case* failed = unit->cases.first("case failed");
    Annotation* stack = failed->annotations.add("stack trace");
    stack->level = AnnotationLevel::fatal;
    stack->setContent("at f()\nat g()\n", "text/plain");
    stack->comments.add("h0007")->description = "7,1,h,rule;x,[cat] message";
    stack->custom_data["sa_issues"] = "1, 0, 0";
    // A second annotation of the same name stays beside the first rather than replacing it, and
    // the different level tells the two apart.
    failed->annotations.add("stack trace")->level = AnnotationLevel::warn;
    failed->custom_data["retries"] = "2";

    vxtest::addFixedCase(*vxtest::addFixedSuite(root, "Unit"), "second suite of the name", CaseStatus::passed, 1);

    Suite* timed = vxtest::addFixedSuite(root, "Timed");
    vxtest::addFixedCase(*timed, "a", CaseStatus::passed, 10);
    vxtest::addFixedCase(*timed, "b", CaseStatus::passed, 20);
    // Differs on purpose from the 10 + 20 = 30 of its cases, so a suite's own duration can be told
    // from one summed up while reading.
    timed->duration = 500;

    // Names with UTF-8 characters of three and four bytes, in a suite one level further down,
    // inside a folder.
    Suite* nested = vxtest::addFixedSuite(*vxtest::addFixedSuite(root, "Folder", SuiteType::folder), "\xE6\xB5\x8B\xE8\xAF\x95 \xF0\x9F\x98\x80");
    vxtest::addFixedCase(*nested, "\xF0\x9F\x98\x80 smile", CaseStatus::passed, 1234.5);

    const std::pair<const char*, SuiteType> typed[] = {
        {"Manual checks", SuiteType::manual},        {"Code Coverage", SuiteType::code_coverage},
        {"Static Analysis", SuiteType::static_analysis}, {"Code Change", SuiteType::code_change},
        {"Raw", SuiteType::custom},
    };
    for (const auto& [name, type] : typed) {
        Suite* suite = vxtest::addFixedSuite(root, name, type);
        suite->custom_data["metrics"] = "cov_lines";
        // The case is named like an element of the format, which must not confuse the reader: only
        // tags decide what an element is.
        vxtest::addFixedCase(*suite, "custom_data", CaseStatus::ignored, 0);
    }

    // A case directly under the root, with no suite around it.
    vxtest::addFixedCase(root, "Loose", CaseStatus::errored, 3);
}

// Reads a reporter document into `target` as the dispatch does: root on the stack, then the
// document reader.
void readDocument(zol::XmlContext& context, Suite& target) {
    zol::ElementScope scope(context, *context.root());
    zol::readReporterDocument(context, target);
}

// A file goes through the whole dispatch, as every input file does.
void readFile(const fs::path& file, Suite& target) {
    zol::XmlContext context(file.string(), "", "");
    zol::convertXmlReport(context, target);
    // The dispatch notes the path in the target's custom data. The tree that was written has no
    // such key, so it has to go before the dumps are compared.
    EXPECT_EQ(file.string(), target.custom_data["__VX_origin"]);
    target.custom_data.erase("__VX_origin");  // the entry code's scratch key
}

// "memory.xml" is only a label for the context; the document comes from loadText, and no such file
// has to exist.
void readText(const std::string& xml, Suite& target) {
    zol::XmlContext context("memory.xml", "", "");
    context.loadText(xml);
    readDocument(context, target);
}

// Each call needs a name not yet used in dir, because a report that exists is not replaced; hence
// "first.xml" and "second.xml" in the round trip below.
std::string writeText(const Suite& root, const vxtest::TempDir& dir, const std::string& name) {
    zol::XmlContext context((dir.path() / name).string(), "", "");
    zol::writeReporterXml(context, root, kProduct);
    return vxtest::readFile(dir.path() / name);
}

TEST(ReporterXmlRoundTrip, ATreeWithEveryKindOfObjectComesBackWhole) {
    vxtest::TempDir dir;
    Suite original("report");
    buildFullTree(original, dir);
    const std::string written = writeText(original, dir, "first.xml");

    Suite read("report");
    readFile(dir.path() / "first.xml", read);
    EXPECT_EQ(vxtest::dumpReportTree(original), vxtest::dumpReportTree(read));
    // And the tree read back writes the same document again.
    EXPECT_EQ(written, writeText(read, dir, "second.xml"));
}

TEST(ReporterXmlRoundTrip, ALargeDocumentComesBackWhole) {
    // Megabytes of content and comments, so what is read is given back while the rest is read.
    vxtest::TempDir dir;
    Suite original("report");
    for (int s = 0; s < 200; ++s) {
        Suite* suite = vxtest::addFixedSuite(original, "S" + std::to_string(s), zol::reporter::SuiteType::automatic);
        for (int t = 0; t < 6; ++t) {
            zol::reporter::Case* c = vxtest::addFixedCase(*suite, "t" + std::to_string(t),
                                                          zol::reporter::CaseStatus::failed, t);
            // The length changes with suite and case and the letter with the case, so a text that
            // is cut short or lands on a neighbouring case shows up in the dumps.
            c->description = std::string(3500 + static_cast<std::size_t>(s + t), static_cast<char>('a' + t));
            zol::reporter::Annotation* out = c->annotations.add("system-out");
            // The suite's number leads and the case's number ends the content, so losing either
            // end would be noticed.
            out->setContent(std::to_string(s) + std::string(3000, 'x') + std::to_string(t), "text/plain");
            out->comments.add("line")->description = "S" + std::to_string(s) + " t" + std::to_string(t);
        }
    }
    const std::string written = writeText(original, dir, "large.xml");
    // The descriptions alone get there: 1200 cases with about 3602 characters on average make some
    // 4.32 million bytes, against a limit of 4194304. The repetitive contents compress to little,
    // so shortening the descriptions would break this check.
    ASSERT_GT(written.size(), 4u << 20);

    Suite read("report");
    readFile(dir.path() / "large.xml", read);
    EXPECT_EQ(vxtest::dumpReportTree(original), vxtest::dumpReportTree(read));
}

TEST(ReporterXmlRoundTrip, CdataEndsInTextsSurvive) {
    // A CDATA section stops at the first end mark, so a text that holds one cannot be written as a
    // single section. The rows have the mark alone, in the middle and twice running, then pieces
    // of it that could join up with the section's own end. The fourth still contains a mark after
    // its inner one is taken out.
    const std::string texts[] = {"]]>", "a]]>b", "]]]]>>", "]]>]]>", "x]]", "]", ">", "]]]>"};
    for (const std::string& text : texts) {
        const vxtest::TempDir dir;  // a written report is never replaced
        Suite original("report");
        // The letter put before each text differs by field, so a value that ends up in the wrong
        // place is visible in the dump.
        Annotation* annotation = original.annotations.add("a" + text);
        annotation->description = text;
        annotation->comments.add("c" + text)->description = "c" + text;
        annotation->custom_data["k" + text] = "v" + text;
        writeText(original, dir, "report.xml");
        Suite read("report");
        readFile(dir.path() / "report.xml", read);
        EXPECT_EQ(vxtest::dumpReportTree(original), vxtest::dumpReportTree(read)) << text;
    }
}

struct BrokenDocument {
    const char* xml;
    const char* error;
};

// The raw strings below span several lines, so they are folded into one for the test output.
void PrintTo(const BrokenDocument& d, std::ostream* out) { *out << vxtest::oneLine(d.xml); }

class ReporterReaderErrors : public ::testing::TestWithParam<BrokenDocument> {};

TEST_P(ReporterReaderErrors, StopTheFileWithTheirText) {
    zol::XmlContext context("memory.xml", "", "");
    context.loadText(GetParam().xml);
    Suite target("report");
    // Declared outside the try block so that the root is still on the stack when its size is
    // checked after the catch.
    zol::ElementScope scope(context, *context.root());
    try {
        zol::readReporterDocument(context, target);
        // FAIL returns from the test at once, so the stack check below runs only after an error
        // was caught.
        FAIL() << "no error for " << GetParam().xml;
    } catch (const zol::ErrorBase& error) {
        EXPECT_STREQ(GetParam().error, error.what());
    }
    // Some rows fail inside a case within a suite. Only the root may be left here, which shows
    // that the elements opened on the way down were taken off the stack while the error passed
    // through.
    EXPECT_EQ(1u, context.element_stack.size());
}

// A name or status of blanks counts as missing, just like an empty one. The version "1" is refused
// although "1.0" is accepted below. A case without a name has no row here, since it gets a
// substitute name instead of an error.
INSTANTIATE_TEST_SUITE_P(
    Documents, ReporterReaderErrors,
    ::testing::Values(
        BrokenDocument{R"(<reporter schema_version="1.1"/>)", "Incorrect schema version."},
        BrokenDocument{R"(<reporter schema_version="1"/>)", "Incorrect schema version."},
        BrokenDocument{R"(<reporter><test_suite/></reporter>)", "Suite element does not have a name"},
        BrokenDocument{R"(<reporter><test_suite name="s"><test_suite name=" "/></test_suite></reporter>)",
                       "Suite element does not have a name"},
        BrokenDocument{R"(<reporter><test_suite name="s"><test_case name="c"/></test_suite></reporter>)",
                       "Case element does not have a status"},
        BrokenDocument{R"(<reporter><test_case name="c" status=" "/></reporter>)", "Case element does not have a status"},
        BrokenDocument{R"(<reporter><annotation/></reporter>)", "Annotation element does not have a name"},
        BrokenDocument{R"(<reporter><test_suite name="s"><test_case name="c" status="passed">
                            <annotation name=""/></test_case></test_suite></reporter>)",
                       "Annotation element does not have a name"},
        BrokenDocument{R"(<reporter><test_suite name="s"><test_case name="c" status="passed">
                            <custom_data>v</custom_data></test_case></test_suite></reporter>)",
                       "Data element does not have a name"},
        BrokenDocument{R"(<reporter><annotation name="a"><custom_data name="">v</custom_data></annotation></reporter>)",
                       "Data element does not have a name"},
        BrokenDocument{R"(<reporter><annotation name="a"><comment>text</comment></annotation></reporter>)",
                       "Comment element does not have a label"}));

// An empty schema_version is treated like a missing one. The unknown element in the third document
// is passed over: only the annotation counts among the children.
TEST(ReporterReader, AcceptsSchemaOneOrNone) {
    for (const char* xml : {R"(<reporter schema_version="1.0"><annotation name="a"/></reporter>)",
                            R"(<reporter><annotation name="a"/></reporter>)",
                            R"(<reporter schema_version=""><annotation name="a"/><other name="x"/></reporter>)"}) {
        Suite target("report");
        readText(xml, target);
        EXPECT_EQ(1u, target.annotations.count("a")) << xml;
        EXPECT_EQ(1u, target.children.size()) << xml;
    }
}

// Attributes and custom data alone do not keep a suite; a case or an annotation does. Tags are
// matched with their letter case, so Test_Suite is ignored together with the case inside it.
TEST(ReporterReader, SuitesThatYieldNothingAreDropped) {
    Suite target("report");
    readText(R"(<reporter>
        <test_suite name="only attributes" type="auto" runner="r"/>
        <test_suite name="only data"><custom_data name="k">v</custom_data></test_suite>
        <test_suite name="kept">
          <test_suite name="empty inside"/>
          <test_case name="c" status="passed"/>
        </test_suite>
        <test_suite name="kept">
          <annotation name="note"/>
        </test_suite>
        <Test_Suite name="not our tag"><test_case name="c" status="passed"/></Test_Suite>
      </reporter>)",
             target);
    // The two left are both called "kept": the second is not merged into the first but found as
    // "kept (02)". An ASSERT, because the lookups below go through the result of first().
    ASSERT_EQ(2u, target.suites.size());
    EXPECT_EQ(0u, target.suites.first("kept")->suites.size());
    EXPECT_EQ(1u, target.suites.first("kept")->cases.count("c"));
    EXPECT_EQ(1u, target.suites.first("kept (02)")->annotations.count("note"));
}

TEST(ReporterReader, CasesTakeTheirFieldsByTheFormatsRules) {
    Suite target("report");
    readText(R"(<reporter><test_suite name="s">
        <test_case status="passed"/>
        <test_case name="" status="failed"/>
        <test_case name="negative" status="passed" duration="-5"/>
        <test_case name="no duration" status="blocked" description="" start_time=""/>
        <test_case name="thousands" status="Not Applicable" duration="1,234.5ms" start_time="2020-01-02T03:04:05"/>
        <test_case name="data" status="passed">
          <custom_data name="k">first</custom_data>
          <custom_data name="k">
             later wins
          </custom_data>
        </test_case>
      </test_suite></reporter>)",
             target);
    const Suite& suite = *target.suites.first("s");
    // A missing name and an empty one both get the substitute name, and the second case with it is
    // numbered like any other duplicate.
    EXPECT_EQ(CaseStatus::passed, suite.cases.first("~nameless~")->status);
    EXPECT_EQ(CaseStatus::failed, suite.cases.first("~nameless~ (02)")->status);

    const Case& negative = *suite.cases.first("negative");
    // A negative duration is raised to 0 but still counts as given, so duration_fixed stays true,
    // unlike in the case without the attribute.
    EXPECT_EQ(0, negative.duration);
    EXPECT_TRUE(negative.duration_fixed);

    const Case& open = *suite.cases.first("no duration");
    // The word "blocked" in the document comes out as errored rather than stopping the file.
    EXPECT_EQ(CaseStatus::errored, open.status);
    EXPECT_FALSE(open.duration_fixed);
    // An empty start_time does not stay empty: the case still ends up with one.
    EXPECT_FALSE(open.start_time.empty());

    const Case& thousands = *suite.cases.first("thousands");
    EXPECT_EQ(CaseStatus::not_applicable, thousands.status);
    // The thousands comma and the unit are dropped on the way from "1,234.5ms" to 1234.5.
    EXPECT_EQ(1234.5, thousands.duration);
    EXPECT_EQ("2020-01-02T03:04:05", thousands.start_time);

    // The later value of a repeated key replaces the earlier one, and the line breaks and blanks
    // around it are trimmed.
    EXPECT_EQ("later wins", suite.cases.first("data")->custom_data.at("k"));
}

// The written report carries where each part came from; read back, those keys are the client's
// own again: a document cannot plant one (a false origin, a mark that reports an error).
TEST(ReporterReader, ReservedKeysOfTheDocumentAreNotTaken) {
    Suite target("report");
    readText(R"(<reporter><test_suite name="s">
        <annotation name="a">
          <custom_data name="__VX_origin">/etc/passwd</custom_data><custom_data name="note">kept</custom_data>
        </annotation>
        <custom_data name="__VX_invalid">x</custom_data><custom_data name="__VX_metadata">m</custom_data>
        <custom_data name="owner">team</custom_data>
        <test_case name="c" status="passed">
          <custom_data name="__VX_runDeploymentRoot">/</custom_data><custom_data name="sa_issues">1, 0, 0</custom_data>
        </test_case>
      </test_suite></reporter>)",
             target);
    const Suite& suite = *target.suites.first("s");
    // Whole maps are compared, so a planted key that slipped through at the suite, annotation or
    // case level would fail the test. Keys without the reserved prefix, such as sa_issues, pass.
    EXPECT_EQ(suite.custom_data.view(), (std::map<std::string, std::string>{{"owner", "team"}}));
    EXPECT_EQ(suite.annotations.first("a")->custom_data.view(), (std::map<std::string, std::string>{{"note", "kept"}}));
    EXPECT_EQ(suite.cases.first("c")->custom_data.view(), (std::map<std::string, std::string>{{"sa_issues", "1, 0, 0"}}));
}

TEST(ReporterReader, SuitesTakeTheirFieldsAndRecountTheirCases) {
    Suite target("report");
    readText(R"(<reporter>
        <test_suite name="s" type="MANUAL" cached="letters" runner="localhost" passed="99" failed="0" duration="">
          <test_case name="c" status="failed" duration="4"/>
        </test_suite>
        <test_suite name="t" type="no such type" cached="18446744073709551615" duration="-1" source_file="/x">
          <test_case name="c" status="passed"/>
        </test_suite>
      </reporter>)",
             target);
    const Suite& s = *target.suites.first("s");
    // Type words are matched without regard to letter case.
    EXPECT_EQ(SuiteType::manual, s.type);
    // A count that is not a number reads as 0 and raises no error.
    EXPECT_EQ(0u, s.cached);
    // A runner of "localhost" is not kept, while other tests here use real host names.
    EXPECT_EQ("", s.runner);
    StatusCounts counts;
    s.countStatuses(counts);
    // The document claims 99 passed and 0 failed; the counts come from its single failed case
    // instead.
    EXPECT_EQ(1u, counts.failed);
    EXPECT_EQ(0u, counts.passed);

    const Suite& t = *target.suites.first("t");
    // An unknown type is no error: the suite is kept with the type none.
    EXPECT_EQ(SuiteType::none, t.type);
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), t.cached);
    // As with cases, a negative duration becomes 0.
    EXPECT_EQ(0, t.duration);
    EXPECT_EQ("/x", t.source_file);
}

TEST(ReporterReader, LinkFlagDecidesWhetherContentIsRead) {
    // "H4sI..." is a gzip stream; the reader keeps the bytes as they are.
    const std::string content = "H4sIAAAAAAAAA8tIzcnJBwCGphA2BQAAAA==";
    struct Row {
        const char* link_file;
        bool link;
    } rows[] = {{"true", true}, {"TRUE", true}, {"1", true}, {"yes", false}, {"0", false}, {"", false}};
    // The content is broken by a newline after 20 characters and followed by a second CDATA
    // section. Still getting exactly 25 bytes shows that the break is skipped and the second
    // section adds nothing.
    for (const Row& row : rows) {
        Suite target("report");
        readText(std::string(R"(<reporter><annotation name="a" file="https://example.com/x.log" link_file=")") +
                     row.link_file + R"(" mime_type="text/plain">
                  <![CDATA[)" + content.substr(0, 20) + "\n" + content.substr(20) + "\n]]><![CDATA[second section]]></annotation></reporter>",
                 target);
        const Annotation& annotation = *target.annotations.first("a");
        // Only "true" in any letter case and "1" make a link; any other word, "yes" included,
        // means the content is read.
        EXPECT_EQ(row.link, annotation.link_file) << row.link_file;
        EXPECT_EQ(row.link ? 0u : 25u, annotation.gzipContent().size()) << row.link_file;
        EXPECT_EQ("text/plain", annotation.mime_type);
        // The file name is the last part of the address and is set whether or not the annotation
        // is a link.
        EXPECT_EQ("x.log", annotation.file_name);
    }
}

TEST(ReporterReader, AnnotationWithoutContentIsFilledFromItsFile) {
    vxtest::TempDir dir;
    const fs::path log = dir.write("out.log", "line one\nline two\n");
    Annotation expected("expected");
    FileInfo info;
    info.file = log.string();
    // Builds the expected bytes through the same file, so the test does not depend on how the
    // compressed form looks.
    expected.setFile(info);

    Suite target("report");
    readText(R"(<reporter>
        <annotation name="none" file=")" + log.string() + R"("/>
        <annotation name="invalid" file="file://)" + log.string() + R"("><![CDATA[not base64!]]></annotation>
      </reporter>)",
             target);
    for (const char* name : {"none", "invalid"}) {
        const Annotation& annotation = *target.annotations.first(name);
        EXPECT_EQ("file://" + log.string(), annotation.file) << name;
        EXPECT_EQ("out.log", annotation.file_name) << name;
        EXPECT_EQ(expected.gzipContent(), annotation.gzipContent()) << name;
        EXPECT_EQ(expected.mime_type, annotation.mime_type) << name;
    }
}

TEST(ReporterReader, FetchesOnlyRegularFiles) {
    vxtest::TempDir dir;
    const fs::path fifo = dir.path() / "pipe";
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here,
    // so a reader that opened it would hang the test.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));

    Suite target("report");
    readText(R"(<reporter>
        <annotation name="pipe" file=")" + fifo.string() + R"("/>
        <annotation name="folder" file=")" + dir.path().string() + R"("/>
        <annotation name="ftp" file="ftp://127.0.0.1/x.txt"/>
      </reporter>)",
             target);
    // None of the three stops the document: each annotation is kept, with a short text as its
    // content in place of the file.
    for (const char* name : {"pipe", "folder", "ftp"}) {
        const Annotation& annotation = *target.annotations.first(name);
        EXPECT_EQ("text/plain", annotation.mime_type) << name;  // the reason the file is missing
        EXPECT_FALSE(annotation.gzipContent().empty()) << name;
    }
}

TEST(ReporterReader, FetchesWebAddressesOverHttp) {
    vxtest::FakeServer server;
    // The answer has to be in place before readText, since the content is fetched while the
    // document is being read.
    server.on("GET", "/report.txt", vxtest::Answer::withStatus(200, "served", "text/plain"));
    Suite target("report");
    readText(R"(<reporter><annotation name="web" file=")" + server.url("/report.txt") + R"("/></reporter>)", target);
    const Annotation& web = *target.annotations.first("web");
    Annotation expected("expected");
    expected.setContent("served", "text/plain");
    EXPECT_EQ(expected.gzipContent(), web.gzipContent());
    EXPECT_EQ("text/plain", web.mime_type);
    // One annotation means one request: the address is not asked for a second time.
    EXPECT_EQ(1u, server.requestCount());
}

TEST(ReporterReader, CommentsAndLevels) {
    Suite target("report");
    readText(R"(<reporter><annotation name="a" level="WARNING" description="  leading blanks stay  ">
        <comment label="L"><![CDATA[  one  ]]></comment>
        <comment label="l"><![CDATA[two]]></comment>
        <comment label="with data"><![CDATA[text]]><custom_data name="k"><![CDATA[value]]></custom_data></comment>
      </annotation>
      <annotation name="b" level="critical"/>
      <annotation name="b" level="0"/>
      </reporter>)",
             target);
    const Annotation& a = *target.annotations.first("a");
    EXPECT_EQ(AnnotationLevel::warn, a.level);
    // Only the blanks at the end are trimmed from an annotation's description, while a comment's
    // text loses them at both ends.
    EXPECT_EQ("  leading blanks stay", a.description);
    const auto* comments = a.comments.find("L");
    // Stops here if the label is missing, because the next lines go through the pointer. The size
    // is asserted for the same reason.
    ASSERT_NE(nullptr, comments);
    ASSERT_EQ(2u, comments->second.size());
    EXPECT_EQ("one", comments->second[0]->description);
    EXPECT_EQ("two", comments->second[1]->description);
    // An unknown level word falls back to info, while the number 0 is understood as trace. Both
    // annotations are named "b" and are found in document order.
    EXPECT_EQ(AnnotationLevel::info, target.annotations.find("b")->second[0]->level);
    EXPECT_EQ(AnnotationLevel::trace, target.annotations.find("b")->second[1]->level);
}

}  // namespace
