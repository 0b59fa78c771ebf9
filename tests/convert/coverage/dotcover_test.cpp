// The dotCover reader on the corpus reports (C# and F#), checked against the root's statement
// totals, then small documents for the file table and the errors.
#include "coverage_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using vxtest::coverageLines;

// The root states covered and total while the figures state covered and missed: 234 - 163 = 71 and
// 54 - 35 = 19. The line count includes the suite and the cases, so 4 means one suite, one case
// and two files.
TEST(DotCoverCorpus, StatementsMatchTheRoot) {
    const struct {
        const char* file;
        const char* suite;  // the root: CoveredStatements / TotalStatements
        std::size_t lines;
    } cases[] = {
        {"CSharp/Reports/dotCover.xml", "methods=40, 27 statements=163, 71 [cov_methods, cov_statements, ]", 21},  // 163/234
        {"FSharp/Reports/dotCover.xml", "methods=14, 12 statements=35, 19 [cov_methods, cov_statements, ]", 4},    // 35/54
    };
    for (const auto& c : cases) {
        const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/" + c.file);
        EXPECT_EQ(vxtest::suiteFigures(*root), c.suite) << c.file;
        EXPECT_EQ(coverageLines(*root).size(), c.lines) << c.file;
    }
    // The smaller report is compared in full. Its two files add up to the case: 13 + 1 covered
    // methods, 30 + 5 covered and 17 + 2 missed statements.
    const auto fsharp = vxtest::convertFile(vxtest::kCoverageCorpus + "/FSharp/Reports/dotCover.xml");
    EXPECT_EQ(coverageLines(*fsharp), (Lines{
                                          "Code Coverage: methods=14, 12 statements=35, 19 [cov_methods, cov_statements, ]",
                                          "case Test: methods=14, 12 statements=35, 19",
                                          "  C:\\temp\\Module1.fs: methods=13, 10 statements=30, 17",
                                          "  C:\\temp\\Program.fs: methods=1, 2 statements=5, 2",
                                      }));
}

TEST(DotCoverDocuments, FilesByIndexAcrossTypes) {
    // The file table repeats index 1, and index 7 is not in it. Methods sit at several depths: in
    // a nested type within a namespace, directly in a type, and directly in an assembly.
    const auto root = vxtest::convertCoverageText(
        "<Root DotCoverVersion='1' CoveredStatements='99' TotalStatements='99'><FileIndices>"
        "<File Index='1' Name='/s/a.cs'/><File Index='2' Name=''/><File Index='1' Name='/s/a2.cs'/></FileIndices>"
        "<Assembly Name='My/Lib' CoveredStatements='5' TotalStatements='9'>"
        "<Namespace Name='N'><Type Name='T'><Type Name='Inner'>"
        "<Method Name='f' CoveredStatements='2' TotalStatements='3'><Statement FileIndex='1' Line='4'/></Method>"
        "</Type></Type></Namespace>"
        "<Type Name='U'><Method Name='g' CoveredStatements='0' TotalStatements='4'><Statement FileIndex='1'/></Method>"
        "<Method Name='h' CoveredStatements='1' TotalStatements='1'><Statement FileIndex='7'/></Method></Type>"
        "</Assembly><Assembly Name='B' CoveredStatements='3' TotalStatements='2'>"
        "<Method Name='k' CoveredStatements='1' TotalStatements='1'><Statement FileIndex='1'/></Method></Assembly></Root>");
    // The root's 99 is not used: the suite adds the assemblies, 5 + 3 covered and 4 + 0 missed.
    // The later name of index 1 wins, and the unlisted index 7 serves as the file's name. For
    // a2.cs, f (2 of 3) and g (0 of 4) give statements 2 and 1 + 4 = 5. The same file appears
    // again under B, as files are kept per case.
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: methods=3, 1 statements=8, 4 [cov_methods, cov_statements, ]",
                                        "case My.Lib: methods=2, 1 statements=5, 4",
                                        "  /s/a2.cs: methods=1, 1 statements=2, 5",
                                        "  7: methods=1, 0 statements=1, 0",
                                        "case B: methods=1, 0 statements=3, 0",  // covered above the total
                                        "  /s/a2.cs: methods=1, 0 statements=1, 0",
                                    }));
}

// Either root attribute, CoveragePercent or DotCoverVersion, is enough to reach this reader. The
// second row lacks both a statement and a method name and reports the file, so the file is checked
// before the name.
TEST(DotCoverDocuments, StructuralFaults) {
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<Root CoveragePercent='1'><Assembly/></Root>", "Assembly element does not have a name"},
        {"<Root CoveragePercent='1'><Assembly Name='a'><Method/></Assembly></Root>", "File element does not have a path"},
        {"<Root CoveragePercent='1'><Assembly Name='a'><Method><Statement FileIndex='1'/></Method></Assembly></Root>",
         "Method element does not have a name"},
    };
    for (const auto& c : cases) EXPECT_EQ(vxtest::coverageError(c.xml), c.error) << c.xml;
    // A report without assemblies is no error, but it leaves no coverage suite behind.
    const auto empty = vxtest::convertCoverageText("<Root DotCoverVersion='1'/>");
    EXPECT_TRUE(empty->suites.empty());
}

}  // namespace
