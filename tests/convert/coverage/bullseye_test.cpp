// The Bullseye reader on hand-written reports (no Bullseye producer runs here): the folders that
// become cases with and without the metadata filter, the figures per level, and the errors.
#include "coverage_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using vxtest::coverageLines;

// The leading space lets the result follow a name attribute directly. The arguments are covered
// then total, while the expected lines print covered then missed: counts(5, 9, 9, 20) reads back
// as functions=5, 4 and cond-decisions=9, 11.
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

// "src" has no file directly in it, so it is passed over and its children "lib" and "app" become
// the cases. "util" also holds a file, but it lies below "lib", which is a case already, so it
// only lends its name to the file: util/u.c.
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
    // The report's own attributes end up as comments of the "Context" annotation. "raw" joins dir
    // and name as they stand, so dir='/build/' has to bring its own slash.
    const auto* context = root->suites.first("Code Coverage")->annotations.first("Context");
    EXPECT_EQ(context->comments.first("buildId")->description, "b42");
    EXPECT_EQ(context->comments.first("raw")->description, "/build/cov.xml");
}

// The metadata is a comma-separated list of folder paths. Blanks around an entry, a trailing
// slash, empty entries and letter case make no difference, and an entry that matches no folder,
// such as src/none, raises no error. Both src/lib and src are named here; the outer folder takes
// everything below it, so src/lib gets no case of its own and its files are named from src.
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
    // A filter that matches no folder leaves no coverage suite at all, rather than an empty one.
    EXPECT_EQ(vxtest::convertCoverageText(kReport, "nothing")->suites.count("Code Coverage"), 0u);
}

TEST(BullseyeDocuments, FilesAtTheRootMakeTheCaseDot) {
    // The root is a folder of its own; its case "." sums its files, nested ones included.
    const auto root = vxtest::convertCoverageText("<BullseyeCoverage" + counts(9, 9, 9, 9) + "><src name='a.c'" +
                                                  counts(1, 2, 0, 0) + "/><folder name='f'><src name='b.c'" +
                                                  counts(1, 1, 1, 3) + "/></folder></BullseyeCoverage>");
    // The root claims 9 of 9 for both figures, so a reader that copied the root would fail here.
    // The files give functions 1/2 and 1/1, hence 2 covered and 1 missed, and conditions 0/0 and
    // 1/3, hence 1 covered and 2 missed. A total of zero yields no figure, which is why a.c shows
    // functions alone.
    EXPECT_EQ(coverageLines(*root),
              (Lines{
                  "Code Coverage: cond-decisions=1, 2 functions=2, 1 [cov_cond-decisions, cov_functions, ]",
                  "case .: cond-decisions=1, 2 functions=2, 1",
                  "  a.c: functions=1, 1",
                  "  f/b.c: cond-decisions=1, 2 functions=1, 0",
              }));
    // With name, dir and buildId absent from the root, both comments are still made, with empty
    // descriptions.
    const auto* context = root->suites.first("Code Coverage")->annotations.first("Context");
    EXPECT_EQ(context->comments.first("buildId")->description, "");
    EXPECT_EQ(context->comments.first("raw")->description, "");
}

// Folders nested deep under long names, each branch followed by a shallower sibling, and names
// that bring their own "/" (no second separator is added, and none is taken away going back up).
std::string deepFolders(const std::string& rootFile, const std::vector<std::string>& names) {
    // names must hold at least four entries, because indexes 0 to 3 are read without a check.
    const auto folder = [](const std::string& name, const std::string& content) {
        return "<folder name='" + name + "'>" + content + "</folder>";
    };
    // These files carry no counts, so only the names matter in the lines that come back.
    const auto src = [](const std::string& name) { return "<src name='" + name + "'/>"; };
    // After deep.c the path has to lose two levels before names[3] is added, and after slashes.c
    // it has to lose "in" and "/down/" but keep "up". A path cut back by the wrong length would
    // show in side.c or on.c.
    return "<BullseyeCoverage>" + rootFile +
           folder(names[0], folder(names[1], folder(names[2], src("deep.c"))) + folder(names[3], src("side.c"))) +
           folder("up", folder("/down/", folder("in", src("slashes.c"))) + folder("on", src("on.c"))) +
           folder("s", src("shallow.c")) + "</BullseyeCoverage>";
}

// The names of the coverage suite's cases and files, as coverageLines gives them.
Lines namesOf(const zol::reporter::Suite& root) {
    // Every line must contain ": ", otherwise erase would get npos and throw. The last ": " is the
    // one sought, so a name that contained one itself would stay whole: "  deep.c: " becomes "
    // deep.c".
    Lines names = coverageLines(root);
    if (!names.empty()) names.erase(names.begin());  // the suite itself
    for (std::string& line : names) line.erase(line.rfind(": "));
    return names;
}

TEST(BullseyeDocuments, DeepFoldersWithLongNamesJoinAsTheyNest) {
    // The lengths differ so that a wrong cut cannot go unseen: deep is 300+1+400+1+500 = 1202
    // characters long, side 300+1+600 = 901.
    const std::vector<std::string> names{std::string(300, 'a'), std::string(400, 'b'), std::string(500, 'c'),
                                         std::string(600, 'd')};
    const std::string deep = names[0] + "/" + names[1] + "/" + names[2];
    const std::string side = names[0] + "/" + names[3];
    // The same tree is read four ways. The second row names the folders in another order and
    // letter case than the report, yet the cases come in the report's order and spelling. A file
    // at the root turns everything into the case ".", and naming only names[0] drops the "up" and
    // "s" branches.
    const struct {
        const char* what;
        std::string rootFile;
        std::string metadata;
        Lines expected;
    } cases[] = {
        {"the topmost folders with files", "", "",
         {"case " + deep, "  deep.c", "case " + side, "  side.c", "case up/down/in", "  slashes.c", "case up/on",
          "  on.c", "case s", "  shallow.c"}},
        {"the folders the metadata names", "", "S, UP/DOWN/IN,up/on," + deep + "," + side,
         {"case " + deep, "  deep.c", "case " + side, "  side.c", "case up/down/in", "  slashes.c", "case up/on",
          "  on.c", "case s", "  shallow.c"}},
        {"files below the root's case", "<src name='root.c'/>", "",
         {"case .", "  root.c", "  " + deep + "/deep.c", "  " + side + "/side.c", "  up/down/in/slashes.c",
          "  up/on/on.c", "  s/shallow.c"}},
        {"files below a named case", "", names[0],
         {"case " + names[0], "  " + names[1] + "/" + names[2] + "/deep.c", "  " + names[3] + "/side.c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(*vxtest::convertCoverageText(deepFolders(c.rootFile, names), c.metadata)), c.expected)
            << c.what;
}

// A missing name fails the whole file. In the last row a valid file and a named folder come first,
// and the nameless folder nested below still raises the error.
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
    // A root without children is no fault: it converts to a report without suites.
    EXPECT_TRUE(vxtest::convertCoverageText("<BullseyeCoverage/>")->suites.empty());
}

}  // namespace
