// The Clover reader on reports of c8 and of the corpus producers (OpenClover, Istanbul, Groovy),
// checked against their own totals, then small documents for the method-line rules.
#include "coverage_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using vxtest::coverageLines;

TEST(CloverProducers, C8FilesInTheProject) {
    // c8's own table: 10 of 15 statements, 3 of 4 branches, 1 of 2 functions; the files sit in
    // the project, so they form the case ".".
    const auto root = vxtest::convertFile(vxtest::kCoverageData + "/js/c8-clover.xml");
    EXPECT_EQ(coverageLines(*root),
              (Lines{
                  "Code Coverage: branches=3, 1 methods=1, 1 statements=10, 5 [cov_branches, cov_methods, cov_statements, ]",
                  "case .: branches=3, 1 methods=1, 1 statements=10, 5",
                  "  /tmp/vorlandix-coverage-producers/js/lib.js: branches=3, 1 methods=1, 1 statements=10, 5",
              }));
    EXPECT_EQ(root->start_time.size(), 19u);
}

TEST(CloverCorpus, OpenCloverPackages) {
    // Project metrics: 15 of 22 statements, 1 of 2 conditionals, 6 of 12 methods, complexity 14.
    const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/Java/Reports/Clover_OpenClover4.3.1.xml");
    EXPECT_EQ(coverageLines(*root),
              (Lines{
                  "Code Coverage: branches=1, 1 complexity=14 methods=6, 6 statements=15, 7 [cov_branches, cov_methods, cov_statements, ]",
                  "case test.sub: complexity=1 methods=0, 1 statements=0, 1",
                  "  C:\\temp\\test\\sub\\Sub.java: complexity=1 methods=0, 1 statements=0, 1",
                  "case test: branches=1, 1 complexity=13 methods=6, 5 statements=15, 6",
                  "  C:\\temp\\test\\AbstractClass.java: complexity=1 methods=1, 0 statements=1, 0",
                  "  C:\\temp\\test\\AbstractClass_SampleImpl1.java: complexity=3 methods=1, 2 statements=1, 2",
                  "  C:\\temp\\test\\AbstractClass_SampleImpl2.java: complexity=3 methods=1, 2 statements=1, 2",
                  "  C:\\temp\\test\\GenericClass.java: complexity=1 methods=1, 0 statements=1, 0",
                  "  C:\\temp\\test\\Program.java: complexity=1 methods=1, 0 statements=4, 0",
                  "  C:\\temp\\test\\TestClass.java: branches=1, 1 complexity=4 methods=1, 1 statements=7, 2",
              }));
    EXPECT_EQ(root->start_time, "2019-01-13T20:18:36");
}

TEST(CloverCorpus, IstanbulNestsPackagesInTheProjectMetrics) {
    // Istanbul 2017 left the project's "metrics" element open around its packages; they are read
    // all the same. Project metrics: 161 of 161 statements, 18 of 24 conditionals, 49 of 49 methods.
    const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/Other/Clover_Istanbul.xml");
    const Lines lines = coverageLines(*root);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Code Coverage: branches=18, 6 methods=49, 0 statements=161, 0 [cov_branches, cov_methods, cov_statements, ]");
    EXPECT_EQ(lines[1], "case src: methods=4, 0 statements=11, 0");
    EXPECT_EQ(lines[2], "  $PROJECT_PATH/src/errors.ts: statements=2, 0");
    // The sample keeps one of the nine packages; with it the empty case "." goes.
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "  $PROJECT_PATH/src/test.ts: methods=4, 0 statements=9, 0");
}

TEST(CloverCorpus, GroovyProject) {
    const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/Other/Clover_Groovy.xml");
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: complexity=1 methods=1, 0 statements=1, 0 [cov_methods, cov_statements, ]",
                                        "case org.sonar: complexity=1 methods=1, 0 statements=1, 0",
                                        "  src/main/groovy/org/sonar/Example.groovy: complexity=1 methods=1, 0 statements=1, 0",
                                    }));
    EXPECT_EQ(root->start_time, "2014-03-25T09:36:06");
}

TEST(CloverDocuments, FilesWithoutTotalsSumTheirMethods) {
    // Statement and condition lines before the first method count nowhere; each condition line
    // adds two branch outcomes; complexity is the method's, else its crap value.
    const auto root = vxtest::convertCoverageText(
        "<coverage clover='4' generated='1477409499'><project timestamp='1000'>"
        "<file name='a.js'><line num='1' type='stmt' count='0'/><line num='2' type='cond' truecount='0' falsecount='0'/>"
        "<class name='K'/><line num='3' type='method' name='f' count='1' complexity='2' crap='9'/>"
        "<line num='4' type='stmt' count='3'/><line num='5' type='cond' truecount='3' falsecount='0'/>"
        "<line num='6' type='method' signature='g()' count='-1' crap='4.5'/><line num='7' type='stmt' count='0'/>"
        "<line num='8' type='method' name='h' count='0'/></file></project></coverage>");
    EXPECT_EQ(coverageLines(*root),
              (Lines{
                  "Code Coverage: branches=1, 1 complexity=6 methods=1, 2 statements=1, 1 [cov_branches, cov_methods, cov_statements, ]",
                  "case .: branches=1, 1 complexity=6 methods=1, 2 statements=1, 1",
                  "  a.js: branches=1, 1 complexity=6 methods=1, 2 statements=1, 1",
              }));
    // "generated" goes to the report, the project's "timestamp" to the coverage suite.
    EXPECT_EQ(root->start_time, "2016-10-25T15:31:39");
    EXPECT_EQ(root->suites.first("Code Coverage")->start_time, "1970-01-01T00:16:40");
}

TEST(CloverDocuments, CaseDotKeptOnlyWhenAlone) {
    const auto empty = vxtest::convertCoverageText(
        "<coverage generated='1'><project><metrics statements='4' coveredstatements='1'/></project></coverage>");
    EXPECT_EQ(coverageLines(*empty), (Lines{"Code Coverage: statements=1, 3 [cov_statements, ]", "case .: "}));

    const auto packages = vxtest::convertCoverageText(
        "<coverage clover=''><project><package name='p'><file path='x.c'/></package>"
        "<package name='p'><file name='y.c'/></package></project></coverage>");
    EXPECT_EQ(coverageLines(*packages), (Lines{"Code Coverage: []", "case p: ", "  x.c: ", "case p (02): ", "  y.c: "}));

    const auto none = vxtest::convertCoverageText("<coverage clover='4'/>");
    EXPECT_TRUE(none->suites.empty());
}

TEST(CloverDocuments, StructuralFaults) {
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<coverage clover='4'><project><package/></project></coverage>", "Package element does not have a name"},
        {"<coverage clover='4'><project><file/></project></coverage>", "File element does not have a name"},
        {"<coverage clover='4'><project><file name='a'><metrics/><line type='method'/></file></project></coverage>",
         "Method element does not have a name"},
        {"<coverage clover='4'><project><file name='a'><line type='Method'/></file></project></coverage>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vxtest::coverageError(c.xml), c.error) << c.xml;
}

}  // namespace
