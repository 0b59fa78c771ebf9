// The Cobertura reader on reports of gcovr, coverage.py, c8 and the corpus producers, checked
// against each producer's own totals, then small documents for what no producer here writes.
#include "coverage_reading.h"

#include "support/scoped_cwd.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using vxtest::coverageLines;
using vxtest::kCoverageCorpus;
using vxtest::kCoverageData;

// The producers' folder as tests/data/coverage/regenerate.sh used it.
const std::string kProduced = "/tmp/vorlandix-coverage-producers";

// The working folder is part of the input here, so it is set before the report is read. The
// report's path is used after that change, so kCoverageData has to be valid from any folder.
TEST(CoberturaProducers, Gcovr) {
    // gcovr: "TOTAL 10 branches, 5 taken"; the root says 11 of 17 lines. No methods in gcovr's XML.
    // The source folder "." is the working folder, so files are named from there.
    const vxtest::ScopedWorkingFolder cwd(kCoverageData + "/c");
    const auto root = vxtest::convertFile(kCoverageData + "/c/gcovr-cobertura.xml");
    // The folder is asked from the system after the change, so the expected names have the
    // spelling the process itself sees.
    const std::string here = boost::filesystem::current_path().string();
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: branches=5, 5 lines=11, 6 [cov_branches, cov_lines, ]",
                                        "case .: branches=5, 5 lines=11, 6",
                                        "  " + here + "/calc.c: branches=5, 5 lines=8, 6",
                                        "  " + here + "/main.c: lines=3, 0",
                                    }));
    const auto* coverage = root->suites.first("Code Coverage");
    // The rates are worked out from covered and missed: 5/(5+5) is 50.0 % and 11/(11+6) is 64.7 %.
    // Each entry ends in ", ", the last one included.
    EXPECT_EQ(coverage->description, "<b>branches-rate:</b> 50.0% [5/10], <b>lines-rate:</b> 64.7% [11/17], ");
    // gcovr writes seconds; the coverage suite takes the report's time.
    EXPECT_EQ(root->start_time.size(), 19u);
    // The report's time is compared with the suite's instead of a fixed text, so the test holds
    // when the data file is produced again. The 19 characters above are the length of a time such
    // as 2016-10-25T15:31:39.
    EXPECT_EQ(coverage->start_time, root->start_time);
    // The "Context" annotation names the report; no comments.
    const auto* context = coverage->annotations.first("Context");
    // The description is the path exactly as it was passed in.
    EXPECT_EQ(context->description, kCoverageData + "/c/gcovr-cobertura.xml");
    EXPECT_TRUE(context->comments.empty());
}

// The missed counts are the producer's totals less the covered ones: 17 - 8 = 9 lines covered, and
// 8 - 2 = 6 branch outcomes missed.
TEST(CoberturaProducers, CoveragePy) {
    // coverage.py report: 17 statements, 8 missed; 8 branch outcomes, 2 taken.
    const auto root = vxtest::convertFile(kCoverageData + "/python/coverage.xml");
    // There is no methods figure and no cov_methods label: a metric without data is left out, not
    // shown as zero.
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: branches=2, 6 lines=9, 8 [cov_branches, cov_lines, ]",
                                        "case .: branches=2, 6 lines=9, 8",
                                        "  " + kProduced + "/python/shapes.py: branches=2, 6 lines=9, 8",
                                    }));
}

// The file is named below the folder where the report was produced, not below the working folder,
// so this test needs no change of folder.
TEST(CoberturaProducers, C8) {
    // c8's own table: 66.66 % lines (10/15), 75 % branches (3/4), 50 % functions (1/2).
    const auto root = vxtest::convertFile(kCoverageData + "/js/c8-cobertura.xml");
    EXPECT_EQ(coverageLines(*root),
              (Lines{
                  "Code Coverage: branches=3, 1 lines=10, 5 methods=1, 1 [cov_branches, cov_lines, cov_methods, ]",
                  "case main: branches=3, 1 lines=10, 5 methods=1, 1",
                  "  " + kProduced + "/js/lib.js: branches=3, 1 lines=10, 5 methods=1, 1",
              }));
}

// The base folder is removed from the front of the name together with the slash after it; the
// figures stay as in the test above. Index 2 is the file, after the suite and its case.
TEST(CoberturaProducers, BaseFolderMakesNamesRelative) {
    const auto root = vxtest::convertFile(kCoverageData + "/js/c8-cobertura.xml", "", kProduced);
    EXPECT_EQ(coverageLines(*root)[2], "  js/lib.js: branches=3, 1 lines=10, 5 methods=1, 1");
}

// The corpus files against the totals their producers wrote on the root element.
TEST(CoberturaCorpus, TotalsMatchTheProducers) {
    // Each row expects covered and missed, so a producer's total appears as a difference: 24 of 36
    // lines is lines=24, 12. Class complexities are cut to whole numbers before they are added:
    // the first row gives 1+1+1+1+2+2+1 = 9, where the uncut values would reach 10.34, and NaN
    // adds nothing.
    const struct {
        const char* file;
        const char* figures;
    } cases[] = {
        // lines-covered="24" lines-valid="36" branches-covered="1" branches-valid="4"; 17 methods,
        // 8 of them with a line rate above 0; class complexities 1.67, 1.67, 1, 1, 2, 2, 1 and NaN.
        {"Java/Reports/Cobertura2.1.1.xml",
         "branches=1, 3 complexity=9 lines=24, 12 methods=8, 9 [cov_branches, cov_lines, cov_methods, ]"},
        // lines-covered="156" lines-valid="255" branches-covered="9" branches-valid="14"
        // (coverlet writes branch="True")
        {"CSharp/Reports/Cobertura_coverlet.xml",
         "branches=9, 5 complexity=76 lines=156, 99 methods=35, 32 [cov_branches, cov_lines, cov_methods, ]"},
        // branches-covered="15" branches-valid="18" complexity="80"; the root claims 163 of 235 lines,
        // but the "line" elements of its classes are 162 covered and 63 missed (the root counts
        // lines that no class lists).
        {"CSharp/Reports/Cobertura_dotnet-coverage.xml",
         "branches=15, 3 complexity=80 lines=162, 63 methods=40, 27 [cov_branches, cov_lines, cov_methods, ]"},
        // lines-covered="1" lines-valid="2"; the class sits straight in its package and has its
        // lines only in its methods. The producer's one branch is on no line.
        {"Other/Cobertura_Swift.xml", "lines=1, 1 methods=1, 1 [cov_lines, cov_methods, ]"},
    };
    // The file name is streamed into the message because the figures alone would not tell which
    // row failed.
    for (const auto& c : cases)
        EXPECT_EQ(vxtest::suiteFigures(*vxtest::convertFile(kCoverageCorpus + "/" + c.file)), c.figures) << c.file;
}

// The figures come from the "line" elements, never from the root's rate, and the case line in
// between is left unchecked. The size is asserted first because the indexes below would otherwise
// run past the end.
TEST(CoberturaCorpus, CppCoverageNamesWindowsFiles) {
    const auto root = vxtest::convertFile(kCoverageCorpus + "/C++/Reports/Cobertura_CPPCoverage.xml");
    const Lines lines = coverageLines(*root);
    ASSERT_EQ(lines.size(), 3u);
    // The root's line rate of 0.12 is not what its two lines say.
    EXPECT_EQ(lines[0], "Code Coverage: lines=0, 2 [cov_lines, ]");
    EXPECT_EQ(lines[2], "  /temp/someclass.h: lines=0, 2");
}

// Wraps packages in a minimal report. The timestamp is in milliseconds: 1477409499473 is
// 2016-10-25T15:31:39 once the last three digits are dropped. The sources stand before the
// packages, so they are known when the class names are resolved.
std::string cobertura(const std::string& packages, const std::string& sources = "") {
    return "<coverage line-rate='0.5' timestamp='1477409499473'>" + sources + "<packages>" + packages +
           "</packages></coverage>";
}

// Every row is one class in one package, and only its file line is compared. Branch figures come
// from the "(covered/total)" part of the condition coverage, not from the percentage, and they
// count only on lines whose branch attribute is true.
TEST(CoberturaDocuments, LinesBranchesAndMethods) {
    // In the first row 1/2 and 4/4 give 5 covered and 1 missed; the text without figures adds
    // nothing, and 0/9 is ignored because branch is false. Missed outcomes are total less covered
    // per line, and never below zero: 5/3 gives 5 and 0. The two sums are kept apart, so at the
    // limit covered stops at the largest count while missed is still 1 + 1 = 2. For methods a line
    // rate outranks hits: a counts as covered at rate 0.5 despite hits='0', and d, with neither
    // attribute, is missed.
    const struct {
        const char* name;
        std::string classes;
        std::string file;
    } cases[] = {
        {"condition coverage", "<class filename='/s/a.c'><lines><line hits='1' branch='true' condition-coverage='50% (1/2)'/>"
                               "<line hits='2' branch='true' condition-coverage='100% (4/4)'/>"
                               "<line hits='0' branch='true' condition-coverage='no figures'/>"
                               "<line hits='1' branch='false' condition-coverage='0% (0/9)'/></lines></class>",
         "  /s/a.c: branches=5, 1 lines=3, 1"},
        {"branch is true in any letter case",
         "<class filename='/s/a.c'><lines><line hits='1' branch='True' condition-coverage='50% (1/2)'/>"
         "<line hits='1' branch='TRUE' condition-coverage='100% (2/2)'/>"
         "<line hits='1' branch='yes' condition-coverage='100% (2/2)'/></lines></class>",
         "  /s/a.c: branches=3, 1 lines=3, 0"},
        {"branch sums stop at the largest count",
         "<class filename='/s/a.c'><lines><line hits='1' branch='true' condition-coverage='50% (" + vxtest::kHalfCount +
             "/" + vxtest::kHalfCountAndOne + ")'/><line hits='1' branch='true' condition-coverage='50% (" +
             vxtest::kHalfCount + "/" + vxtest::kHalfCountAndOne + ")'/></lines></class>",
         "  /s/a.c: branches=" + vxtest::kLargestCount + ", 2 lines=2, 0"},
        {"covered count above its total", "<class filename='/s/a.c'><lines><line hits='1' branch='true' "
                                          "condition-coverage='100% (5/3)'/></lines></class>",
         "  /s/a.c: branches=5, 0 lines=1, 0"},
        {"no slash or no parenthesis", "<class filename='/s/a.c'><lines><line hits='1' branch='true' condition-coverage='50% (1'/>"
                                       "<line hits='1' branch='true' condition-coverage='50% (2/4'/></lines></class>",
         "  /s/a.c: branches=2, 0 lines=2, 0"},
        {"methods by rate, else hits", "<class filename='/s/a.c' complexity='3.7'><methods>"
                                       "<method name='a' line-rate='0.5' hits='0'/><method name='b' line-rate='0'/>"
                                       "<method name='c' hits='2'/><method name='d'/></methods></class>",
         "  /s/a.c: complexity=3 methods=2, 2"},
        {"lines before methods end the walk", "<class filename='/s/a.c'><lines><line hits='1'/></lines>"
                                              "<methods><method name='a' hits='1'/></methods></class>",
         "  /s/a.c: lines=1, 0"},
        {"hit counts below one are missed", "<class filename='/s/a.c'><lines><line hits='0'/><line hits='-4'/>"
                                            "<line hits='x'/><line hits='3'/></lines></class>",
         "  /s/a.c: lines=1, 3"},
    };
    for (const auto& c : cases) {
        // Each class gets a document of its own, so no figure can carry over from one row to the
        // next.
        const auto root = vxtest::convertCoverageText(cobertura("<package name='p'><classes>" + c.classes + "</classes></package>"));
        const Lines lines = coverageLines(*root);
        ASSERT_EQ(lines.size(), 3u) << c.name;
        EXPECT_EQ(lines[2], c.file) << c.name;
    }
}

TEST(CoberturaDocuments, NamesAndPackages) {
    // The order of these two matters: locals are destroyed in reverse, so cwd ends before the
    // temporary folder it points into.
    const vxtest::TempDir dir;
    const vxtest::ScopedWorkingFolder cwd(dir.path().string());
    // Read back after the change, because the system may spell the temporary folder differently
    // from dir.path(), for example when a symbolic link is part of it.
    const std::string w = boost::filesystem::current_path().string();
    // The blank source and the one that starts with "-I" are passed over, and /src/base, the first
    // usable one, is the base of relative names; /other is not used. A class without a filename is
    // named by its name, q.c, and an absolute filename stays as it is. Two classes of one file
    // make two entries, the nameless package becomes ".", and the second package p becomes "p
    // (02)".
    const auto root = vxtest::convertCoverageText(
        cobertura("<package name=''><classes><class name='x.y.Z' filename='z.java'/>"
                  "<class name='x.y.Z$1' filename='z.java'/></classes></package>"
                  "<package name='p'><classes><class name='q.c'/></classes></package>"
                  "<package name='p'><classes><class filename='/abs/b.c'/></classes></package>",
                  "<sources><source> </source><source>-I/inc</source><source>/src/base</source><source>/other</source></sources>"));
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: []",
                                        "case .: ",
                                        "  /src/base/z.java: ",
                                        "  /src/base/z.java: ",
                                        "case p: ",
                                        "  /src/base/q.c: ",
                                        "case p (02): ",
                                        "  /abs/b.c: ",
                                    }));
    // Without a usable source the working folder is the base of relative names.
    const auto plain = vxtest::convertCoverageText(cobertura("<package name='p'><classes><class filename='q.c'/></classes></package>"));
    // This report has no sources element, so q.c is placed in the working folder set above.
    EXPECT_EQ(coverageLines(*plain)[2], "  " + w + "/q.c: ");
    EXPECT_EQ(plain->start_time, "2016-10-25T15:31:39");
}

// An empty name counts as a missing one. A class fails only when both name and filename are empty.
TEST(CoberturaDocuments, StructuralFaultsFailTheFile) {
    EXPECT_EQ(vxtest::coverageError(cobertura("<package name='p'><classes><class name='' filename=''/></classes></package>")),
              "Class element does not have a name");
    // This class has a filename and passes, so the error can only come from its method.
    EXPECT_EQ(vxtest::coverageError(cobertura(
                  "<package name='p'><classes><class filename='a.c'><methods><method name=''/></methods></class></classes></package>")),
              "Method element does not have a name");
}

// The packages element may be absent or empty; both give a report without suites and without an
// error.
TEST(CoberturaDocuments, NoPackageLeavesNoCoverageSuite) {
    // The first element is spelled out as a std::string because the elements of a braced list in a
    // range-for must all have the same type.
    for (const std::string& xml : {std::string("<coverage line-rate='1'/>"), cobertura("")}) {
        const auto root = vxtest::convertCoverageText(xml);
        EXPECT_TRUE(root->suites.empty()) << xml;
    }
}

// The timestamp has twenty digits, more than a 64-bit integer can hold. It must be dropped without
// failing the file.
TEST(CoberturaDocuments, TimestampOutsideTheCalendarKeepsTheStartTime) {
    const auto root = vxtest::convertCoverageText(
        "<coverage line-rate='1' timestamp='99999999999999999999'><packages><package name='p'/></packages></coverage>");
    // The time that remains is not in the document, so the test can only rule out a year of 9999,
    // as a value cut to the largest date would give, and check that report and suite agree.
    EXPECT_NE(root->start_time.substr(0, 4), "9999");
    EXPECT_EQ(root->suites.first("Code Coverage")->start_time, root->start_time);
    // The package has no classes and still makes its case.
    EXPECT_EQ(root->suites.first("Code Coverage")->cases.objectCount(), 1u);
}

}  // namespace
