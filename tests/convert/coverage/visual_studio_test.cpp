// The Visual Studio coverage XML reader on the corpus report of Visual Studio 2010, checked
// against the module's own counts, then small documents for the name table and the errors.
#include "coverage_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using vxtest::coverageLines;

// A partly covered line counts as not covered, so 48 + 1 gives the 49 below. The module has no
// method count in its totals above; 13 and 9 are the sums of the file lines.
TEST(VsCoverageCorpus, VisualStudio2010) {
    // Module Test.exe: 62 lines covered, 48 not and 1 partly covered; 57 blocks covered, 52 not.
    const auto root = vxtest::convertFile(vxtest::kCoverageCorpus + "/CSharp/Reports/VisualStudio2010.coveragexml");
    // The file lines add up to the case line: covered lines are 0 + 25 + 6 + 3 + 9 + 11 + 8 = 62
    // and uncovered ones 15 + 14 + 0 + 3 + 7 + 7 + 3 = 49. Unlike the cases of a suite, they do
    // not come in name order.
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: blocks=57, 52 lines=62, 49 methods=13, 9 [cov_blocks, cov_lines, cov_methods, ]",
                                        "case Test.exe: blocks=57, 52 lines=62, 49 methods=13, 9",
                                        "  C:\\temp\\Program.cs: blocks=0, 27 lines=0, 15 methods=0, 1",
                                        "  C:\\temp\\TestClass2.cs: blocks=31, 10 lines=25, 14 methods=5, 3",
                                        "  C:\\temp\\ClassWithExcludes.cs: blocks=4, 0 lines=6, 0 methods=2, 0",
                                        "  C:\\temp\\PartialClass2.cs: blocks=2, 2 lines=3, 3 methods=1, 1",
                                        "  C:\\temp\\PartialClass.cs: blocks=5, 5 lines=9, 7 methods=2, 2",
                                        "  C:\\temp\\TestClass.cs: blocks=9, 6 lines=11, 7 methods=1, 1",
                                        "  C:\\temp\\GenericClass.cs: blocks=6, 2 lines=8, 3 methods=2, 1",
                                    }));
}

TEST(VsCoverageDocuments, NameTableClassesAndOrder) {
    // Methods of one file in different classes share its annotation; an id the table lacks names
    // the file itself; the suite's children come in name order, "Context" among the cases.
    const auto root = vxtest::convertCoverageText(
        "<CoverageDSPriv><SourceFileNames><SourceFileID>1</SourceFileID><SourceFileName>/s/a.cs</SourceFileName>"
        "</SourceFileNames><SourceFileNames><SourceFileID>2</SourceFileID><SourceFileName></SourceFileName></SourceFileNames>"
        "<Module><ModuleName>zeta/m.dll</ModuleName><LinesCovered>10</LinesCovered><LinesNotCovered>2</LinesNotCovered>"
        "<LinesPartiallyCovered>3</LinesPartiallyCovered><BlocksCovered>4</BlocksCovered><BlocksNotCovered>1</BlocksNotCovered>"
        "<NamespaceTable><Class><ClassName>A</ClassName><Method><MethodName>f</MethodName><BlocksCovered>2</BlocksCovered>"
        "<LinesCovered>0</LinesCovered><LinesPartiallyCovered>1</LinesPartiallyCovered>"
        "<Lines><LnStart>3</LnStart><SourceFileID>1</SourceFileID></Lines></Method></Class>"
        "<Class><ClassName>B</ClassName><Class><ClassName>C</ClassName><Method><Lines><SourceFileID>1</SourceFileID></Lines>"
        "<MethodName>g</MethodName><LinesCovered>2</LinesCovered><LinesNotCovered>1</LinesNotCovered></Method>"
        "<Method><MethodName>h</MethodName><Lines><SourceFileID>2</SourceFileID></Lines><LinesCovered>1</LinesCovered>"
        "</Method></Class></Class></NamespaceTable></Module>"
        "<Module><ModuleName>Alpha</ModuleName></Module></CoverageDSPriv>");
    EXPECT_EQ(coverageLines(*root), (Lines{
                                        "Code Coverage: blocks=4, 1 lines=10, 5 methods=2, 1 [cov_blocks, cov_lines, cov_methods, ]",
                                        "case Alpha: ",
                                        "case zeta.m.dll: blocks=4, 1 lines=10, 5 methods=2, 1",
                                        "  /s/a.cs: blocks=2, 0 lines=2, 2 methods=1, 1",
                                        "  2: lines=1, 0 methods=1, 0",
                                    }));
    // Reads the children themselves, because coverageLines prints no line for "Context".
    std::vector<std::string> order;
    for (const auto* child : root->suites.first("Code Coverage")->children) order.push_back(child->name);
    // In the document zeta/m.dll comes before Alpha, so this order can only come from sorting.
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Context", "zeta.m.dll"}));
}

// Each row pairs a document with the error text it must give; an empty text means the document is
// read without an error.
TEST(VsCoverageDocuments, StructuralFaults) {
    // In the second row the Lines element is there but has no SourceFileID, which is an error; in
    // the last row Lines is missing altogether, and the method is passed over quietly. Keep both
    // rows, since they mark the border between the two outcomes.
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<CoverageDSPriv><Module/></CoverageDSPriv>", "Module element does not have a name"},
        {"<CoverageDSPriv><Module><ModuleName>m</ModuleName><Method><MethodName>f</MethodName><Lines/></Method></Module>"
         "</CoverageDSPriv>",
         "File element does not have a path"},
        {"<CoverageDSPriv><Module><ModuleName>m</ModuleName><Method><Lines><SourceFileID>1</SourceFileID></Lines></Method>"
         "</Module></CoverageDSPriv>",
         "Method element does not have a name"},
        // A method without lines has no file to show it in: it is left out.
        {"<CoverageDSPriv><Module><ModuleName>m</ModuleName><Method><MethodName>f</MethodName></Method></Module>"
         "</CoverageDSPriv>",
         ""},
    };
    // The document is printed with a mismatch, as the rows have no names to tell them apart.
    for (const auto& c : cases) EXPECT_EQ(vxtest::coverageError(c.xml), c.error) << c.xml;
    // A report without modules is no error either: it reads as a tree with no suites.
    EXPECT_TRUE(vxtest::convertCoverageText("<CoverageDSPriv/>")->suites.empty());
}

}  // namespace
