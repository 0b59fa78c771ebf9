// The Bullseye reader on hand-written reports (no Bullseye producer runs here): the folders that
// become cases with and without the metadata filter, the figures per level, and the errors.
#include "coverage_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using vxtest::coverageLines;

std::string counts(int fnCov, int fnTotal, int cdCov, int cdTotal) {
    return " fn_cov='" + std::to_string(fnCov) + "' fn_total='" + std::to_string(fnTotal) + "' cd_cov='" +
           std::to_string(cdCov) + "' cd_total='" + std::to_string(cdTotal) + "'";
}

// src/lib holds a file and a nested folder; src/app holds a file; docs holds nothing.
const std::string kReport =
    "<BullseyeCoverage name='cov.xml' dir='/build/' buildId='b42'" + counts(5, 9, 9, 20) + ">"
    "<folder name='src'" + counts(5, 9, 9, 20) + ">"
    "<folder name='lib'" + counts(3, 5, 6, 12) + "><src name='a.c'" + counts(1, 2, 2, 4) + ">"
    "<fn name='f'" + counts(1, 1, 2, 2) + "><probe line='3' kind='function'/></fn><fn name='g'/></src>"
    "<folder name='util'" + counts(2, 3, 4, 8) + "><src name='u.c'" + counts(2, 3, 4, 8) + "/></folder></folder>"
    "<folder name='app'" + counts(2, 4, 3, 8) + "><src name='main.c'" + counts(2, 4, 3, 8) + "/></folder></folder>"
    "<folder name='docs'><SRC name='x'/></folder></BullseyeCoverage>";

TEST(BullseyeDocuments, TopmostFoldersWithFilesBecomeCases) {
    const auto root = vxtest::convertCoverageText(kReport);
    EXPECT_EQ(coverageLines(*root),
              (Lines{
                  "Code Coverage: cond-decisions=9, 11 functions=5, 4 [cov_cond-decisions, cov_functions, ]",
                  "case src/lib: cond-decisions=6, 6 functions=3, 2",
                  "  a.c: cond-decisions=2, 2 functions=1, 1",
                  "  util/u.c: cond-decisions=4, 4 functions=2, 1",
                  "case src/app: cond-decisions=3, 5 functions=2, 2",
                  "  main.c: cond-decisions=3, 5 functions=2, 2",
              }));  // docs has only an "SRC" child: a case without files, removed
    const auto* context = root->suites.first("Code Coverage")->annotations.first("Context");
    EXPECT_EQ(context->comments.first("buildId")->description, "b42");
    EXPECT_EQ(context->comments.first("raw")->description, "/build/cov.xml");
}

TEST(BullseyeDocuments, MetadataChoosesTheCaseFolders) {
    const auto root = vxtest::convertCoverageText(kReport, " SRC/lib/ ,, src/none,src");
    EXPECT_EQ(coverageLines(*root),
              (Lines{
                  "Code Coverage: cond-decisions=9, 11 functions=5, 4 [cov_cond-decisions, cov_functions, ]",
                  "case src: cond-decisions=9, 11 functions=5, 4",
                  "  lib/a.c: cond-decisions=2, 2 functions=1, 1",
                  "  lib/util/u.c: cond-decisions=4, 4 functions=2, 1",
                  "  app/main.c: cond-decisions=3, 5 functions=2, 2",
              }));
    const auto lib = vxtest::convertCoverageText(kReport, "src/LIB");
    EXPECT_EQ(coverageLines(*lib)[1], "case src/lib: cond-decisions=6, 6 functions=3, 2");
    EXPECT_EQ(vxtest::convertCoverageText(kReport, "nothing")->suites.count("Code Coverage"), 0u);
}

TEST(BullseyeDocuments, FilesAtTheRootMakeTheCaseDot) {
    // The root is a folder of its own; its case "." sums its files, nested ones included.
    const auto root = vxtest::convertCoverageText("<BullseyeCoverage" + counts(9, 9, 9, 9) + "><src name='a.c'" +
                                                  counts(1, 2, 0, 0) + "/><folder name='f'><src name='b.c'" +
                                                  counts(1, 1, 1, 3) + "/></folder></BullseyeCoverage>");
    EXPECT_EQ(coverageLines(*root),
              (Lines{
                  "Code Coverage: cond-decisions=1, 2 functions=2, 1 [cov_cond-decisions, cov_functions, ]",
                  "case .: cond-decisions=1, 2 functions=2, 1",
                  "  a.c: functions=1, 1",
                  "  f/b.c: cond-decisions=1, 2 functions=1, 0",
              }));
    const auto* context = root->suites.first("Code Coverage")->annotations.first("Context");
    EXPECT_EQ(context->comments.first("buildId")->description, "");
    EXPECT_EQ(context->comments.first("raw")->description, "");
}

TEST(BullseyeDocuments, StructuralFaults) {
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<BullseyeCoverage><folder/></BullseyeCoverage>", "Folder element does not have a name"},
        {"<BullseyeCoverage><src/></BullseyeCoverage>", "Src element does not have a name"},
        {"<BullseyeCoverage><src name='a'><fn/></src></BullseyeCoverage>", "Fn element does not have a name"},
        {"<BullseyeCoverage><src name='a'/><folder name='x'><folder/></folder></BullseyeCoverage>",
         "Folder element does not have a name"},
    };
    for (const auto& c : cases) EXPECT_EQ(vxtest::coverageError(c.xml), c.error) << c.xml;
    EXPECT_TRUE(vxtest::convertCoverageText("<BullseyeCoverage/>")->suites.empty());
}

}  // namespace
