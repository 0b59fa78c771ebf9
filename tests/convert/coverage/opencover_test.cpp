// The OpenCover reader on the corpus reports (OpenCover, coverlet), checked against their
// "Summary" totals, then small documents for skipped modules and methods and file references.
#include "coverage_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using vxtest::coverageLines;

// Each metric prints as a pair, covered then not covered. The second number is derived: 199 - 124
// = 75 sequence points, 62 - 32 = 30 branches and 54 - 27 = 27 methods. Complexity is a maximum,
// so it prints as one number.
TEST(OpenCoverCorpus, TotalsAreTheSummaries) {
    // Session summary: 124 of 199 sequence points, 32 of 62 branch points, 27 of 54 methods,
    // max complexity 5. Files sum the summaries of their methods.
    const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/CSharp/Reports/OpenCover.xml");
    const Lines lines = coverageLines(*root);
    // Must be an ASSERT: index 16 is read below, and a shorter list would be read out of bounds.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0],
              "Code Coverage: branches=32, 30 complexity=5 methods=27, 27 sequences=124, 75 "
              "[cov_branches, cov_methods, cov_sequences, ]");
    EXPECT_EQ(lines[1], "case Test: branches=32, 30 complexity=5 methods=27, 27 sequences=124, 75");
    EXPECT_EQ(lines[2], "  C:\\temp\\AnalyzerTestClass.cs: branches=0, 5 methods=0, 5 sequences=0, 12");
    EXPECT_EQ(lines[16], "  C:\\temp\\TestClass2.cs: branches=8, 6 methods=7, 5 sequences=30, 16");
}

TEST(OpenCoverCorpus, Coverlet) {
    // Summary: 156 of 255 sequence points, 9 of 14 branch points, 35 of 67 methods, max complexity 76.
    const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/CSharp/Reports/OpenCover_coverlet.xml");
    const Lines lines = coverageLines(*root);
    // The uncovered halves below come from the totals: 255 - 156 = 99, 14 - 9 = 5 and 67 - 35 =
    // 32.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "Code Coverage: branches=9, 5 complexity=76 methods=35, 32 sequences=156, 99 "
              "[cov_branches, cov_methods, cov_sequences, ]");
}

// Both strings go in as they are, without escaping, so children may be markup. Empty attributes
// leave a blank after the tag name, which XML allows.
std::string methodXml(const std::string& attributes, const std::string& children) {
    return "<Method " + attributes + ">" + children + "</Method>";
}

TEST(OpenCoverDocuments, ModulesMethodsAndFiles) {
    // Adds branches 1, 1, methods 1, 0 and sequences 3, 1 to a file. The complexity of 7 shows up
    // in no file line; the corpus test also prints complexity for the suite and the case but not
    // for the files it checks.
    const std::string summary1 = "<Summary numSequencePoints='4' visitedSequencePoints='3' numBranchPoints='2' "
                                 "visitedBranchPoints='1' numMethods='1' visitedMethods='1' maxCyclomaticComplexity='7'/>";
    // No branch numbers and no visitedMethods here: the file line then has no branches entry, and
    // the absent count reads as 0, giving methods 0, 1.
    const std::string summary2 = "<Summary numSequencePoints='2' visitedSequencePoints='0' numMethods='1'/>";
    // Each level takes its own Summary and nothing is added up across levels: the session gives
    // sequences 3, 7, the module gives methods 2, 7 from 9 and 2, and only the files are sums over
    // methods.
    const auto root = vxtest::convertCoverageText(
        "<CoverageSession><Summary numSequencePoints='10' visitedSequencePoints='3'/><Modules>"
        "<Module skippedDueTo=''><ModuleName>skipped</ModuleName></Module>"
        "<Module><Summary numMethods='9' visitedMethods='2'/><ModuleName> My/Lib </ModuleName>"
        "<Files><File uid='1' fullPath='/src/a.cs'/><File uid='2'/><File uid='3' fullPath='/src/c.cs'/>"
        "<File uid='3' fullPath='/src/c2.cs'/></Files>"
        "<Classes><Class><Methods>" +
        methodXml("", "<Name>A::f</Name><FileRef uid='1'/>" + summary1 + "<MethodPoint sl='5'/>") +
        methodXml("", "<FileRef uid='9'/><Name>A::g</Name><FileRef uid='2'/>" + summary2) +
        methodXml("skippedDueTo='Filter'", "<FileRef uid='1'/>" + summary1) +
        methodXml("skippedDueTo=''", "<Name>A::h</Name><FileRef uid='3'/>" + summary2) +
        methodXml("", "<Name>A::i</Name>" + summary1) +  // no file: counts nowhere
        "</Methods></Class></Classes></Module></Modules></CoverageSession>");
    // An empty skippedDueTo leaves the module out, yet method A::h with an empty one still counts;
    // only the 'Filter' method is dropped, so a.cs keeps the numbers of A::f alone. A::g passes
    // over the unknown uid 9 and lands on uid 2, which shows its id for want of a path. Of the two
    // files with uid 3 the later path gets the counts, and the earlier stays as an empty line.
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: sequences=3, 7 [cov_sequences, ]",
                                        "case My.Lib: methods=2, 7",
                                        "  /src/a.cs: branches=1, 1 methods=1, 0 sequences=3, 1",
                                        "  2: methods=0, 1 sequences=0, 2",
                                        "  /src/c.cs: ",
                                        "  /src/c2.cs: methods=0, 1 sequences=0, 2",
                                    }));
}

TEST(OpenCoverDocuments, StructuralFaultsAndEmptyReports) {
    // An empty ModuleName element counts as no name at all.
    EXPECT_EQ(vxtest::coverageError("<CoverageSession><Summary/><Modules><Module><ModuleName/></Module></Modules>"
                                    "</CoverageSession>"),
              "Module element does not have a name");
    EXPECT_EQ(vxtest::coverageError("<CoverageSession><Summary/><Modules><Module><ModuleName>m</ModuleName><Classes>"
                                    "<Class><Methods><Method><FileRef uid='1'/></Method></Methods></Class></Classes>"
                                    "</Module></Modules></CoverageSession>"),
              "Method element does not have a name");
    // Nothing but skipped modules: no coverage suite is left.
    const auto root = vxtest::convertCoverageText(
        "<CoverageSession><Summary/><Modules><Module skippedDueTo='MissingPdb'/></Modules></CoverageSession>");
    // A skipped module needs no name either: this one lacks a ModuleName and still raises no
    // error.
    EXPECT_TRUE(root->suites.empty());
}

}  // namespace
