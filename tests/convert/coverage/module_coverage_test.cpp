// The module coverage XML reader on the corpus reports of dynamic code coverage (Visual Studio
// and dotnet-coverage), checked against each module's own counts, then small documents.
#include "coverage_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using vxtest::coverageLines;

TEST(ModuleCoverageCorpus, TotalsAreTheModulesCounts) {
    const struct {
        const char* file;
        const char* suite;
        std::size_t lines;
    } cases[] = {
        // test.exe: 156 blocks covered, 60 not; 121 lines covered, 63 not and 3 partly covered.
        {"CSharp/Reports/DynamicCodeCoverage.xml",
         "blocks=156, 60 lines=121, 66 methods=22, 17 [cov_blocks, cov_lines, cov_methods, ]", 13},
        {"CSharp/Reports/DynamicCodeCoverage_dotnet-coverage.xml",
         "blocks=190, 92 lines=166, 111 methods=41, 43 [cov_blocks, cov_lines, cov_methods, ]", 22},
    };
    for (const auto& c : cases) {
        const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/" + c.file);
        EXPECT_EQ(vxtest::suiteFigures(*root), c.suite) << c.file;
        EXPECT_EQ(coverageLines(*root).size(), c.lines) << c.file;
    }
    const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/CSharp/Reports/DynamicCodeCoverage.xml");
    EXPECT_EQ(coverageLines(*root)[1], "case test.exe: blocks=156, 60 lines=121, 66 methods=22, 17");
    EXPECT_EQ(coverageLines(*root)[3], "  C:\\temp\\Program.cs: blocks=61, 12 lines=36, 8 methods=4, 2");
}

TEST(ModuleCoverageDocuments, FilesFunctionsAndRepeatedIds) {
    // A later source file with a repeated id takes the id over; only a function's first range
    // decides its file; a function without a covered line is missed, whatever its blocks.
    const auto root = vxtest::convertCoverageText(
        "<results><modules><module name='a/b.dll' lines_covered='10' lines_not_covered='2' lines_partially_covered='3' "
        "blocks_covered='7' blocks_not_covered='1'><source_files><source_file id='1' path='/s/a.cpp'/>"
        "<source_file id='2'/><source_file id='1' path='/s/c.cpp'/></source_files>"
        "<functions><function name='draw()' type_name='Widget' lines_covered='1' blocks_covered='1'>"
        "<ranges><range source_id='1' start_line='3'/><range source_id='2'/></ranges></function>"
        "<function name='f' lines_covered='0' lines_partially_covered='2' blocks_covered='5'><ranges><range source_id='2'/></ranges></function>"
        "<function name='g'><ranges><range source_id='9'/></ranges></function><function name='k'/></functions>"
        "</module></modules></results>");
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: blocks=7, 1 lines=10, 5 methods=1, 1 [cov_blocks, cov_lines, cov_methods, ]",
                                        "case a.b.dll: blocks=7, 1 lines=10, 5 methods=1, 1",
                                        "  /s/a.cpp: ",
                                        "  2: blocks=5, 0 lines=0, 2 methods=0, 1",
                                        "  /s/c.cpp: blocks=1, 0 lines=1, 0 methods=1, 0",
                                    }));
}

TEST(ModuleCoverageDocuments, StructuralFaults) {
    EXPECT_EQ(vxtest::coverageError("<results><modules><module/></modules></results>"),
              "Module element does not have a name");
    EXPECT_EQ(vxtest::coverageError("<results><modules><module name='m'><functions><function/></functions></module>"
                                    "</modules></results>"),
              "Function element does not have a name");
    EXPECT_TRUE(vxtest::convertCoverageText("<results><modules/></results>")->suites.empty());
}

}  // namespace
