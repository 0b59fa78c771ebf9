// The JaCoCo reader on reports written by JaCoCo 0.8.6 here (plain and grouped) and by 0.8.3 in
// the corpus, then small documents for the file runs, the default package and the errors.
#include "coverage_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using vxtest::coverageLines;

// Both lookups are dereferenced unchecked, so call this only on a root that has a coverage suite
// with its context. The reference points into the root, which the caller must keep alive.
const zol::reporter::Annotation& contextOf(const zol::reporter::Suite& root) {
    return *root.suites.first("Code Coverage")->annotations.first("Context");
}

TEST(JaCoCoProducers, PlainAndGroupedReportsAgree) {
    // The root counters are JaCoCo's totals: LINE 10/6, BRANCH 5/3, METHOD 3/5, COMPLEXITY 5+7.
    // A file sums its methods; a method counts as covered when one of its lines is.
    const Lines expected{
        "Code Coverage: branches=5, 3 complexity=12 lines=10, 6 methods=3, 5 [cov_branches, cov_lines, cov_methods, ]",
        "case demo: branches=5, 3 complexity=12 lines=10, 6 methods=3, 5",
        "  demo/Other.java: complexity=2 lines=0, 2 methods=0, 2",
        "  demo/Text.java: branches=5, 3 complexity=10 lines=10, 4 methods=3, 3",  // Text and Text$Helper
    };
    // Both layouts are held against one list, because a group adds no level of its own: its
    // packages become cases just as in the plain report.
    for (const char* file : {"/java/jacoco.xml", "/java/jacoco-group.xml"}) {
        const auto root = vxtest::convertFile(vxtest::kCoverageData + file);
        EXPECT_EQ(coverageLines(*root), expected) << file;
        EXPECT_EQ(contextOf(*root).comments.objectCount(), 1u);
        // Only the prefix of the session id is compared; the remainder is not fixed by this test.
        EXPECT_EQ(contextOf(*root).comments.first("id")->description.substr(0, 3), "vm-");
        // 19 is the length of a stamp such as 2016-10-25T15:31:39, so this checks that a time was
        // set without naming it.
        EXPECT_EQ(root->start_time.size(), 19u);  // from the session's start in milliseconds
        EXPECT_EQ(root->suites.first("Code Coverage")->start_time, root->start_time);
    }
}

TEST(JaCoCoCorpus, Version083) {
    // TestClass$NestedClass comes first and TestClass after five other classes: both count for
    // TestClass.java.
    const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/Java/Reports/JaCoCo0.8.3.xml");
    // The covered lines of the six files of "test" add up to 27, yet the case says 26: a package
    // with its own counters shows those, not the sum of its files. The suite figures here equal
    // the two cases together, for example 9 + 3 = 12 missed lines.
    EXPECT_EQ(coverageLines(*root),
              (Lines{
                  "Code Coverage: branches=1, 3 complexity=20 lines=26, 12 methods=9, 9 [cov_branches, cov_lines, cov_methods, ]",
                  "case test: branches=1, 3 complexity=18 lines=26, 9 methods=9, 7",
                  "  test/TestClass.java: branches=1, 3 complexity=7 lines=10, 4 methods=3, 2",
                  "  test/AbstractClass.java: complexity=1 lines=3, 0 methods=1, 0",
                  "  test/AbstractClass_SampleImpl1.java: complexity=3 lines=3, 2 methods=1, 2",
                  "  test/AbstractClass_SampleImpl2.java: complexity=3 lines=3, 2 methods=1, 2",
                  "  test/GenericClass.java: complexity=2 lines=3, 0 methods=2, 0",
                  "  test/Program.java: complexity=2 lines=5, 1 methods=1, 1",
                  "case test.sub: complexity=2 lines=0, 3 methods=0, 2",
                  "  test/sub/Sub.java: complexity=2 lines=0, 3 methods=0, 2",
              }));
    EXPECT_EQ(contextOf(*root).comments.first("id")->description, "Test");
    EXPECT_EQ(root->start_time, "2018-09-29T15:21:02");
}

// Builds a method with one missed line and the given number of covered ones. 0 therefore makes a
// missed method and anything above 0 a covered one; "more" adds further counters inside the
// element.
std::string method(const std::string& name, int lineCovered, const std::string& more = "") {
    return "<method name='" + name + "' desc='()V' line='1'><counter type='LINE' covered='" +
           std::to_string(lineCovered) + "' missed='1'/>" + more + "</method>";
}

TEST(JaCoCoDocuments, FilesOfConsecutiveAndReturningClasses) {
    // A and A$1 share A.java; after B, A$2 returns to A.java and adds to its figures.
    const auto root = vxtest::convertCoverageText(
        "<report name='r'><package name='org/x'>"
        "<class name='org/x/A' sourcefilename='A.java'>" + method("a", 1, "<counter type='BRANCH' covered='1' missed='1'/>") +
        "</class><class name='org/x/A$1' sourcefilename='A.java'>" + method("b", 0) +
        "</class><class name='org/x/B' sourcefilename='B.java'>" + method("c", 2) +
        "</class><class name='org/x/A$2' sourcefilename='A.java'>" + method("d", 3) + "</class>"
        "<sourcefile name='A.java'/></package></report>");
    // A.java gets 1 + 0 + 3 = 4 covered and 3 missed lines from a, b and d; only b has no covered
    // line, hence methods 2, 1. The file keeps the place of its first class, ahead of B.java. With
    // no counters on the package or the root, the case and the suite are sums of what lies below.
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: branches=1, 1 lines=6, 4 methods=3, 1 [cov_branches, cov_lines, cov_methods, ]",
                                        "case org.x: branches=1, 1 lines=6, 4 methods=3, 1",
                                        "  org/x/A.java: branches=1, 1 lines=4, 3 methods=2, 1",
                                        "  org/x/B.java: lines=2, 1 methods=1, 0",
                                    }));
}

TEST(JaCoCoDocuments, DefaultPackageSourcefileAndMethodRule) {
    // The default package is the case "."; a last class without "sourcefilename" takes the name
    // of the "sourcefile" after it; a covered METHOD counter does not make a method covered.
    const auto root = vxtest::convertCoverageText(
        "<report name='r'><sessioninfo id='one' start='1000'/><sessioninfo id='two' start='1477409499473'/>"
        "<package name=''><class name='Main'><method name='m' line='3'><counter type='METHOD' covered='1' missed='0'/>"
        "<counter type='LINE' covered='0' missed='2'/></method><method name='n'/></class><sourcefile name='Main.java'/>"
        "</package></report>");
    // Method n has no counters at all and still counts as missed, so there are two missed methods
    // but only the two missed lines of m.
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: lines=0, 2 methods=0, 2 [cov_lines, cov_methods, ]",
                                        "case .: lines=0, 2 methods=0, 2",
                                        "  Main.java: lines=0, 2 methods=0, 2",
                                    }));
    // Of the two sessions the second supplies both the id and the start. The first one's 1000
    // would have given a time in 1970.
    EXPECT_EQ(contextOf(*root).comments.first("id")->description, "two");
    EXPECT_EQ(root->start_time, "2016-10-25T15:31:39");
}

TEST(JaCoCoDocuments, NestedGroupsAndNoSession) {
    // The three levels carry contradicting line counts on purpose: 1 and 1 in the method, 7 and 0
    // on the package, 9 and 9 on the root. This shows which source feeds which line of the result.
    const auto root = vxtest::convertCoverageText(
        "<report name='r'><group name='g'><group name='h'><package name='a/b'><class name='a/b/C' sourcefilename='C.java'>" +
        method("m", 1) + "</class><counter type='LINE' covered='7' missed='0'/></package></group></group>"
        "<counter type='LINE' covered='9' missed='9'/></report>");
    // Counters of a level replace the sums from below entirely: the file has methods=1, 0, but
    // neither the case nor the suite shows methods, because their own counters name lines only.
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: lines=9, 9 [cov_lines, ]",
                                        "case a.b: lines=7, 0",
                                        "  a/b/C.java: lines=1, 1 methods=1, 0",
                                    }));
    // Without a session the context annotation is still there, only with no comments in it.
    EXPECT_TRUE(contextOf(*root).comments.empty());
}

// The stem is the class name without its package and without anything from the first "$", so A$1
// looks for the same file as A. It is compared with the source file's name without extension.
TEST(JaCoCoDocuments, ClassesWithoutSourceFileNameTakeTheFileOfTheirStem) {
    // The first "sourcefile" of the class's outermost name wins, wherever it stands in the
    // package; else the one right after the class.
    const std::string m = method("m", 1);
    // In the first row A.java wins over A.kt by standing earlier, and both classes of A add up
    // there to lines=2, 2. In the second row B.java directly follows the class, but the matching
    // stem has priority over that position.
    const struct {
        const char* name;
        std::string package;
        Lines files;
    } cases[] = {
        {"stem, first of two",
         "<class name='p/A'>" + m + "</class><class name='p/A$1'>" + m + "</class><class name='p/B'>" + m +
             "</class><sourcefile name='B.java'/><sourcefile name='A.java'/><sourcefile name='A.kt'/>",
         {"  p/A.java: lines=2, 2 methods=2, 0", "  p/B.java: lines=1, 1 methods=1, 0"}},
        {"stem before the next one",
         "<class name='p/A'>" + m + "</class><sourcefile name='B.java'/><sourcefile name='A.java'/>",
         {"  p/A.java: lines=1, 1 methods=1, 0"}},
        {"no stem, the next one", "<class name='p/Gen'>" + m + "</class><sourcefile name='Other.java'/>",
         {"  p/Other.java: lines=1, 1 methods=1, 0"}},
        {"name without extension", "<class name='p/Make'>" + m + "</class><sourcefile name='Make'/>",
         {"  p/Make: lines=1, 1 methods=1, 0"}},
        {"own name first", "<class name='p/A' sourcefilename='X.java'>" + m + "</class><sourcefile name='A.java'/>",
         {"  p/X.java: lines=1, 1 methods=1, 0"}},
    };
    for (const auto& c : cases) {
        const auto root = vxtest::convertCoverageText("<report name='r'><package name='p'>" + c.package + "</package></report>");
        const Lines lines = coverageLines(*root);
        // The first two lines, suite and case, are skipped. The minimum keeps the start iterator
        // within the list if a conversion yields fewer, so the row fails by comparison and not by
        // reading past the end.
        EXPECT_EQ(Lines(lines.begin() + std::min<std::size_t>(2, lines.size()), lines.end()), c.files) << c.name;
    }

    // Many classes, then their files in the opposite order.
    std::string package;
    Lines files;
    // Odd and even classes differ, so figures given to a neighbouring file would show: C0 expects
    // lines=0, 1 and methods=0, 1, while C1 expects lines=1, 1 and methods=1, 0.
    for (int i = 0; i < 200; ++i) {
        package += "<class name='p/C" + std::to_string(i) + "'>" + method("m", i % 2) + "</class>";
        files.push_back("  p/C" + std::to_string(i) + ".java: lines=" + std::to_string(i % 2) + ", 1 methods=" +
                        (i % 2 ? "1, 0" : "0, 1"));
    }
    // With the order reversed, only C199 is directly followed by its own file; the others can be
    // matched by name alone. The expected list stays in the order of the classes, not of the
    // source files.
    for (int i = 199; i >= 0; --i) package += "<sourcefile name='C" + std::to_string(i) + ".java'/>";
    const Lines lines = coverageLines(*vxtest::convertCoverageText("<report name='r'><package name='p'>" + package +
                                                                   "</package></report>"));
    // 200 files plus the suite and the case. This must hold before the iterator is moved by two
    // below.
    ASSERT_EQ(lines.size(), 202u);
    EXPECT_EQ(Lines(lines.begin() + 2, lines.end()), files);
}

TEST(JaCoCoCorpus, Version077NamesNoSourceFileOnClasses) {
    // JaCoCo 0.7.7 writes no "sourcefilename": classes go to the package's source file named after
    // their outermost class. The root counters: LINE 26/12, BRANCH 1/3, METHOD 9/9.
    const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/Java/Reports/JaCoCo0.7.7.xml");
    const Lines lines = coverageLines(*root);
    // One suite, two cases and seven files, as in the 0.8.3 report; the fixed positions read below
    // depend on this size.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0],
              "Code Coverage: branches=1, 3 complexity=20 lines=26, 12 methods=9, 9 [cov_branches, cov_lines, cov_methods, ]");
    EXPECT_EQ(lines[2], "  test/TestClass.java: branches=1, 3 complexity=7 lines=10, 4 methods=3, 2");
    EXPECT_EQ(lines[9], "  test/sub/Sub.java: complexity=2 lines=0, 3 methods=0, 2");
}

// An empty name is treated like a missing one. In the third row "$1" has an empty stem, so the
// next source file is taken, and its empty name is the error even though A.java follows. The fifth
// row converts: a class without methods in the default package is valid. In the last row a session
// alone does not make the root recognisable as a JaCoCo report.
TEST(JaCoCoDocuments, StructuralFaults) {
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<report><package name='p'><class name=''/></package></report>", "Class element does not have a name"},
        {"<report><package name='p'><class name='p/A'/></package></report>", "File element does not have a name"},
        {"<report><package name='p'><class name='p/$1'/><sourcefile name=''/><sourcefile name='A.java'/></package></report>",
         "File element does not have a name"},
        {"<report><package name='p'><class name='p/A' sourcefilename='A.java'><method name=''/></class></package></report>",
         "Method element does not have a name"},
        {"<report><group name='g'><package name=''><class name='A'/><sourcefile name='A.java'/></package></group></report>",
         ""},
        {"<report><sessioninfo/></report>", "Unknown root element."},
    };
    for (const auto& c : cases) EXPECT_EQ(vxtest::coverageError(c.xml), c.error) << c.xml;
}

}  // namespace
