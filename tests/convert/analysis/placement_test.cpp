// The placement frame: the folder case and file annotation of a finding in both location forms,
// the base path, repeated findings, reports without findings, and long file paths.
#include "analysis_reading.h"
#include "convert/analysis/placement.h"
#include "report/gzip.h"
#include "support/scoped_cwd.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using zol::Issue;
using zol::IssuePlacement;
using zol::reporter::AnnotationLevel;
using zol::reporter::Suite;

// Tests how findings are filed under a folder case and a file annotation, and compares the result
// as text. Some tests call the split and shorten helpers or feed an IssuePlacement directly, while
// others convert a small XML report through ReadAnalysis. Either way the findings land in an
// analysis suite nested in an outer one, which issueRows flattens into lines for a whole-vector
// comparison. The "sa_issues" totals are read only after summarizeIssues has run on the outer
// suite.
struct SplitCase {
    const char* path;
    const char* folder;
    const char* file_name;
};

TEST(SplitIssuePath, FolderAndLastElement) {
    // A trailing slash yields "." as the file, so "src/" becomes "src" and "."; only the empty
    // path gives an empty file name. Backslashes do not split: "C:\src\a.cpp" stays whole as the
    // file with no folder.
    const SplitCase cases[] = {
        {"src/util/a.c", "src/util", "a.c"}, {"a.c", "", "a.c"},   {"/a.c", "/", "a.c"},
        {"src/", "src", "."},                {"/", "", "/"},       {"", "", ""},
        {"./bin/App.dll", "./bin", "App.dll"}, {"C:\\src\\a.cpp", "", "C:\\src\\a.cpp"},
    };
    for (const SplitCase& c : cases) {
        const zol::IssuePath split = zol::splitIssuePath(c.path);
        EXPECT_EQ(split.folder, c.folder) << c.path;
        EXPECT_EQ(split.file_name, c.file_name) << c.path;
    }
}

// Files one fixed finding per path, so that differences between rows come from the path and base
// alone. The finding's fields are level, line, column, category, rule and message: warn, "1", "r"
// and "m" give the comment "m0001" (level letter plus line padded to four places) with the row
// "1,,m,r,m".
std::vector<std::string> placed(const std::string& base, const std::vector<std::string>& paths) {
    Suite temporary("report");
    IssuePlacement placement(temporary, "/r/report.xml", base);
    for (const std::string& path : paths) placement.addAt(path, {AnnotationLevel::warn, "1", "", "", "r", "m"});
    return vxtest::issueRows(placement.suite());
}

TEST(IssuePlacement, OnePathIsMadeRelativeToTheBasePath) {
    EXPECT_EQ(placed("/w", {"/w/src/util/a.c"}),
              (std::vector<std::string>{"src/util | a.c (Warn)", "src/util | a.c | m0001 | 1,,m,r,m"}));
    // Once the base is removed only "a.c" is left, whose split folder is empty; such a file is
    // filed under ".".
    EXPECT_EQ(placed("/w", {"/w/a.c"}), (std::vector<std::string>{". | a.c (Warn)", ". | a.c | m0001 | 1,,m,r,m"}));
    // A file outside the base is still made relative, by climbing: from "/w" to "/x" is "../x".
    EXPECT_EQ(placed("/w", {"/x/a.c"}), (std::vector<std::string>{"../x | a.c (Warn)", "../x | a.c | m0001 | 1,,m,r,m"}));
    // A finding with no path at all is kept, under the folder "." and a numbered annotation name.
    EXPECT_EQ(placed("", {""}),
              (std::vector<std::string>{". | Annotation_1 (Warn)", ". | Annotation_1 | m0001 | 1,,m,r,m"}));
}

TEST(IssuePlacement, ARelativePathCountsFromTheWorkingFolderWhenItExists) {
    const vxtest::TempDir dir;
    dir.write("build/src/a.c", "");
    // The working folder lies one level below the base, so a path resolved against it gains the
    // prefix "build/". Being declared after dir, this object is destroyed before it.
    const vxtest::ScopedWorkingFolder cwd(dir.path() / "build");
    const std::string base = dir.path().string();
    // build/src/a.c exists, so "src/a.c" is resolved from the working folder and becomes
    // "build/src" relative to the base. Nothing exists for src/missing.c, so that path keeps its
    // folder as written.
    EXPECT_EQ(placed(base, {"src/a.c", "src/missing.c"}),
              (std::vector<std::string>{"build/src | a.c (Warn)", "build/src | a.c | m0001 | 1,,m,r,m",
                                        "src | missing.c (Warn)", "src | missing.c | m0001 | 1,,m,r,m"}));
}

TEST(IssuePlacement, FilesOfAFolderShareItsCaseAndRepeatedFindingsCountOnce) {
    Suite temporary("report");
    IssuePlacement placement(temporary, "/r/report.xml", "/w");
    const Issue warning{AnnotationLevel::warn, "7", "2", "CAT", "R1", "text"};
    placement.addAt("/w/src/a.c", warning);
    placement.addAt("/w/src/b.c", warning);
    // Equal in place and in every field to the first finding, so it adds no second row.
    placement.addAt("/w/src/a.c", warning);
    // Differs from the warning in level alone, which is enough to count as another finding: a.c
    // gets both h0007 and m0007, and its annotation rises from Warn to Error.
    placement.addAt("/w/src/a.c", {AnnotationLevel::error, "7", "2", "CAT", "R1", "text"});
    // addIn takes folder and file separately, yet must reach the same annotation as addAt did for
    // "/w/src/b.c". The lower info level leaves that annotation at Warn.
    placement.addIn("/w/src", "b.c", {AnnotationLevel::info, "3", "", "", "R2", "other"});
    EXPECT_EQ(vxtest::issueRows(placement.suite()),
              (std::vector<std::string>{"src | a.c (Error)", "src | a.c | h0007 | 7,2,h,R1,[CAT] text",
                                        "src | a.c | m0007 | 7,2,m,R1,[CAT] text", "src | b.c (Warn)",
                                        "src | b.c | l0003 | 3,,l,R2,other", "src | b.c | m0007 | 7,2,m,R1,[CAT] text"}));
    const zol::reporter::Case* folder = placement.suite().cases.first("src");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->status, zol::reporter::CaseStatus::ignored);
    EXPECT_TRUE(folder->duration_fixed);

    temporary.summarizeIssues();
    // The totals are errors, warnings and infos: one error in a.c, one warning each in a.c and
    // b.c, and one info in b.c.
    EXPECT_EQ(placement.suite().custom_data["sa_issues"], "1, 2, 1");
}

// Two reports about one file, read and merged in either order: the file keeps its highest level.
TEST(IssuePlacement, AFileInTwoReportsKeepsItsHighestLevelInEitherOrder) {
    const std::string error =
        "<checkstyle><file name='/w/src/a.c'><error line='3' severity='error' message='bad' source='R1'/></file>"
        "</checkstyle>";
    const std::string warning =
        "<checkstyle><file name='/w/src/a.c'><error line='9' severity='warning' message='odd' source='R2'/></file>"
        "<file name='/w/src/b.c'/></checkstyle>";
    for (const bool errorFirst : {true, false}) {
        Suite target("report");
        target.type = zol::reporter::SuiteType::folder;
        for (const std::string* xml : {errorFirst ? &error : &warning, errorFirst ? &warning : &error}) {
            // A fresh suite per report, so that the two meet only in the merge below. The base
            // "/w" turns both paths into src/a.c, which lets the merge find the same folder and
            // file.
            vxtest::ReadAnalysis reading;
            ASSERT_TRUE(reading.read(*xml, "/w"));
            target.merge(reading.suite);
        }
        target.summarizeIssues();
        const zol::reporter::Annotation* file =
            target.suites.first("Static Analysis")->cases.first("src")->annotations.first("a.c");
        ASSERT_TRUE(file);
        EXPECT_EQ(levelWord(file->level), std::string("Error")) << (errorFirst ? "error first" : "warning first");
        EXPECT_EQ(file->custom_data.at("sa_issues"), "1, 1, 0");
    }
}

TEST(IssuePlacement, AReportWithoutFindingsKeepsItsSuiteWithNoIssues) {
    vxtest::ReadAnalysis reading;
    Suite* analysis = reading.read("<checkstyle><file name='src/A.java'/></checkstyle>", "/w");
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->name, "Static Analysis");
    EXPECT_EQ(analysis->type, zol::reporter::SuiteType::static_analysis);
    EXPECT_EQ(analysis->source_file, "/w");
    ASSERT_TRUE(analysis->annotations.first("Context"));
    EXPECT_EQ(analysis->annotations.first("Context")->description, reading.suite.custom_data["__VX_origin"]);
    reading.suite.summarizeIssues();
    // The clean file's folder "src" does not remain beside the placeholder: after summarizing, "no
    // issues" is the only case.
    ASSERT_EQ(analysis->cases.size(), 1u);
    EXPECT_TRUE(analysis->cases.first("no issues"));
    EXPECT_EQ(analysis->custom_data["sa_issues"], "0, 0, 0");
}

TEST(IssuePlacement, LineBreaksOfAFindingNeverSplitItsCsvRow) {
    // Every reader's findings go through the one issue row: a line break in the message or the
    // rule becomes a blank. The XML parser reads a carriage return and line feed as one line feed;
    // "&#13;" keeps a lone carriage return.
    const struct {
        const char* reader;
        const char* xml;
        const char* folder;
        const char* file;
        // The whole decompressed content, closing line feed included, so a break left inside a
        // field would show up as an extra row.
        const char* csv;
        const char* counts;
    } cases[] = {
        {"PREfast",
         "<DEFECTS><DEFECT><SFA><FILEPATH>src</FILEPATH><FILENAME>a.cpp</FILENAME><LINE>1</LINE></SFA>"
         "<DESCRIPTION>first line.PREFAST_NEWLINEsecond line\r\nthird</DESCRIPTION></DEFECT></DEFECTS>",
         "src", "a.cpp", "1,,m,,[WARNING] first line. second line third\n", "0, 1, 0"},
        {"checkstyle",
         "<checkstyle><file name='src/a.java'><error line='2' severity='error' message='one&#10;two&#13;three' "
         "source='Rule&#10;One'/></file></checkstyle>",
         "src", "a.java", "2,,h,Rule One,[ERROR] one two three\n", "1, 0, 0"},
        {"cppcheck",
         "<results version='2'><cppcheck version='2.10'/><errors><error id='x' severity='error' msg='m' "
         "verbose='one&#10;two'><location file='src/a.c' line='3'/></error></errors></results>",
         "src", "a.c", "3,,h,x,[ERROR] one two\n", "1, 0, 0"},
        {"PMD", "<pmd><file name='src/A.java'><violation beginline='4' rule='R' priority='3'>\n one\n two\n</violation>"
                "</file></pmd>",
         "src", "A.java", "4,,m,R,[P3] one  two\n", "0, 1, 0"},
        {"error list",
         "<errorList><problem><citingStatus>Analyze</citingStatus><file>src/a.c</file><line>5</line>"
         "<severity>Error</severity><code>C</code><message>one\ntwo</message></problem></errorList>",
         "src", "a.c", "5,,h,C,[Error] *Analyze* one two\n", "1, 0, 0"},
        {"issues",
         "<issues format='6'><issue id='Id' severity='Warning' message='one&#10;two' category='Cat'>"
         "<location file='src/a.kt' line='6'/></issue></issues>",
         "src", "a.kt", "6,,m,Cat.Id,[WARNING] one two\n", "0, 1, 0"},
        {"FxCop",
         "<FxCopReport><Targets><Target Name='/w/bin/App.dll'><Messages><Message CheckId='CA5' Category='E' "
         "TypeName='P'><Issue Level='Error'>one\ntwo</Issue></Message></Messages></Target></Targets></FxCopReport>",
         "/w/bin", "App.dll", ",,h,CA5:E.P.,[Error] one two\n", "1, 0, 0"},
    };
    for (const auto& c : cases) {
        vxtest::ReadAnalysis reading;
        // No base path is given, so folders are expected just as the documents write them, such as
        // "/w/bin" for the FxCop target.
        Suite* analysis = reading.read(c.xml);
        ASSERT_TRUE(analysis) << c.reader;
        reading.suite.summarizeIssues();
        const zol::reporter::Case* folder = analysis->cases.first(c.folder);
        ASSERT_TRUE(folder) << c.reader;
        const zol::reporter::Annotation* file = folder->annotations.first(c.file);
        ASSERT_TRUE(file) << c.reader;
        // In the PREfast case the PREFAST_NEWLINE marker and the CR LF pair each become one blank.
        // In the PMD case the outer white space is trimmed, while the inner line feed plus the
        // following blank leave two blanks.
        EXPECT_EQ(zol::reporter::gzipDecompress(file->gzipContent()), c.csv) << c.reader;
        EXPECT_EQ(file->custom_data.at("sa_issues"), c.counts) << c.reader;
    }
}

TEST(ShortenIssueFile, KeepsTheLastCharacters) {
    const std::string ascii(300, 'a');
    EXPECT_EQ(zol::shortenIssueFile(ascii), std::string(255, 'a'));
    // Exactly at the limit of 255, so nothing is cut.
    EXPECT_EQ(zol::shortenIssueFile(std::string(255, 'b')), std::string(255, 'b'));
    // 2-byte characters: 255 of them, never half of one.
    std::string wide;
    for (int i = 0; i < 300; ++i) wide += "\xC3\xA9";  // é
    const std::string kept = zol::shortenIssueFile(wide + "/x.c");
    // The limit counts characters, not bytes: "/x.c" takes 4 of the 255, leaving 251 two-byte
    // characters, or 502 bytes.
    EXPECT_EQ(kept, wide.substr(0, 251 * 2) + "/x.c");
    // A 4-byte character is one of them.
    const std::string emoji = std::string(10, 'c') + "\xF0\x9F\x98\x80" + std::string(254, 'd');
    // 10 + 1 + 254 makes 265 characters, so the ten leading "c" go and the emoji is the first one
    // kept. Counting it as more than one character would cut it off.
    EXPECT_EQ(zol::shortenIssueFile(emoji), "\xF0\x9F\x98\x80" + std::string(254, 'd'));
}

}  // namespace
