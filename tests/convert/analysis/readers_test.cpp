// Hand-written documents for each static-analysis reader: the words of its table, its fields,
// and the findings it drops, for what no producer here writes.
#include "analysis_reading.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::string>;

// Runs a table of small XML documents through the converter and compares all resulting findings
// with expected text rows. Each table entry holds a test name, a document and its rows; a single
// parameterized test body serves every entry, and each table is registered under its own prefix.
// Since the whole row list is compared, a finding that should have been dropped fails the test
// just as a missing one does. Expected rows must be listed in the order of the suite's containers,
// sorted by name, and not in document order.
struct ReaderCase {
    const char* name;
    const char* xml;
    Rows rows;  // issueRows of the "Static Analysis" suite
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so
// messages show the case name instead of a dump of the struct.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

// Empty because the test body builds its own ReadAnalysis, so no state passes from one case to the
// next.
class StaticAnalysisReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(StaticAnalysisReader, FilesTheFindingsOfTheDocument) {
    vxtest::ReadAnalysis reading;
    // Read without a base path, so the expected folders stay close to what the documents say.
    zol::reporter::Suite* analysis = reading.read(GetParam().xml);
    // Must stop the test here, as the next line dereferences the pointer.
    ASSERT_TRUE(analysis);
    EXPECT_EQ(vxtest::issueRows(*analysis), GetParam().rows);
}

// Analyze and Fix Later give level h even without a severity, in any letter case; the severity
// only supplies the bracketed label. Problems with no citing status, with Ignore, or with Analyze
// and the state Fixed leave no row. The parser decodes "&amp;" and "&lt;", and the row escapes
// them again. In the second document a method fills the line field only if there is no line and it
// differs from the file name: doWork gives "hdoWork", while a.c gives "h0000" with an empty field.
// Of two messages the last one wins.
const ReaderCase kErrorList[] = {
    {"error_list_citing_status_words",
     R"(<errorList xmlns="http://www.klocwork.com/inForce/report/1.0">
          <problem><citingStatus>analyze</citingStatus><file>src/a.c</file><line>3</line><column>7</column>
            <severity>Critical</severity><code>NPD.FUNC.MUST</code><message>p &amp; q &lt; r</message></problem>
          <problem><citingStatus>FIX LATER</citingStatus><state>fixed</state><FileName>src/a.c</FileName>
            <line>9</line><code>ABV</code><message>x</message></problem>
          <problem><citingStatus>Defer</citingStatus><file>b.c</file><line>1</line><severity>Review</severity>
            <message>x</message><url>http://k/1</url></problem>
          <problem><citingStatus>Analyze</citingStatus><state>Fixed</state><file>c.c</file></problem>
          <problem><file>d.c</file><line>2</line></problem>
          <problem><citingStatus>Ignore</citingStatus><file>e.c</file><line>2</line></problem>
        </errorList>)",
     {". | b.c (Warn)", ". | b.c | m0001 | 1,,m,,[Review] *Defer* x",
      "src | a.c (Error)", "src | a.c | h0003 | 3,7,h,NPD.FUNC.MUST,[Critical] *analyze* p &amp; q &lt; r",
      "src | a.c | h0009 | 9,,h,ABV,*FIX LATER* x"}},
    {"error_list_method_stands_for_a_missing_line",
     R"(<errorList><problem><citingStatus>Analyze</citingStatus><file>a.c</file><method>doWork</method>
          <message>m</message></problem>
        <problem><citingStatus>Analyze</citingStatus><file>a.c</file><method>a.c</method><message>n</message>
        </problem>
        <problem><citingStatus>Analyze</citingStatus><file>a.c</file><line>4</line><method>doWork</method>
          <message>o</message><message>later</message></problem></errorList>)",
     {". | a.c (Error)", ". | a.c | h0000 | ,,h,,*Analyze* n", ". | a.c | h0004 | 4,,h,,*Analyze* later",
      ". | a.c | hdoWork | doWork,,h,,*Analyze* m"}},
};

const ReaderCase kCheckstyle[] = {
    {"checkstyle_severities_and_fields",
     R"(<checkstyle version="8.0">
          <file name="src/A.java">
            <error line="3" column="5" severity="error" message="a, &quot;b&quot; &amp; c" source="Rule.One"/>
            <error line="4" severity="Warning" message="w" source="Rule.Two"/>
            <error line="5" severity="info" message="i"/>
            <error line="6" severity="ignore" message="dropped"/>
            <error line="7" message="no severity, dropped"/>
          </file>
          <file name="src/Empty.java"/>
          <other name="x.java"><error line="1" severity="error" message="not a file element"/></other>
        </checkstyle>)",
     {"src | A.java (Error)", "src | A.java | h0003 | 3,5,h,Rule.One,[ERROR] a; 'b' &amp; c",
      "src | A.java | l0005 | 5,,l,,[INFO] i", "src | A.java | m0004 | 4,,m,Rule.Two,[WARNING] w",
      "src | Empty.java (Info)"}},
    {"checkstyle_strength_prefix",
     R"(<checkstyle><file name="app.py">
          <error line="1" severity="error" message="[Medium] [R1] Text https://example.org/r1" source=""/>
          <error line="2" severity="warning" message="[Medium] [R1] Text https://example.org/r1"/>
          <error line="3" severity="error" message="[High]   [R2 no closing bracket"/>
          <error line="4" severity="error" message="[Weak] [R3] See http://a and http://b" source="Own"/>
          <error line="5" severity="error" message="[Low] [R4] stays"/>
          <error line="6" severity="error" message="[High]http"/>
        </file></checkstyle>)",
     {". | app.py (Error)", ". | app.py | h0003 | 3,,h,R2 no closing bracket,[HIGH] [R2 no closing bracket",
      ". | app.py | h0005 | 5,,h,,[ERROR] [Low] [R4] stays", ". | app.py | h0006 | 6,,h,,[HIGH] ",
      ". | app.py | l0004 | 4,,l,Own,[WEAK] [R3] See http://a and",
      ". | app.py | m0001 | 1,,m,R1,[MEDIUM] Text",
      ". | app.py | m0002 | 2,,m,,[WARNING] [Medium] [R1] Text https://example.org/r1"}},
};

// Only the first location counts, so nullPointer gives a row for x.c and none for y.c. The verbose
// text is preferred, with msg as the fallback. Style and portability map to m and information to
// l, while none and debug are dropped. A finding without a location is still filed, under "." and
// a numbered annotation. Escaping covers "&" and "<" but not ">", hence "&lt;b>" in the row. An
// error element outside the errors element is not read.
const ReaderCase kCppcheck[] = {
    {"cppcheck_severities_and_locations",
     R"(<results version="2"><cppcheck version="2.10"/><errors>
          <error id="nullPointer" severity="error" msg="short" verbose="long &amp; &lt;b&gt;">
            <location file="lib/x.c" line="12" column="3"/><location file="lib/y.c" line="2"/></error>
          <error id="unusedFunction" severity="Style" msg="only msg"><location file="lib/x.c" line="1"/></error>
          <error id="knownCondition" severity="portability" msg="m" inconclusive="TRUE">
            <location file="lib/x.c" line="5"/></error>
          <error id="missingInclude" severity="information" msg="no location"/>
          <error id="checkersReport" severity="none" msg="dropped"/>
          <error id="debug" severity="debug" msg="dropped"><location file="lib/z.c" line="1"/></error>
        </errors><error id="outside" severity="error" msg="not under errors"/></results>)",
     {". | Annotation_1 (Info)", ". | Annotation_1 | l0000 | ,,l,missingInclude,[INFORMATION] no location",
      "lib | x.c (Error)", "lib | x.c | h0012 | 12,,h,nullPointer,[ERROR] long &amp; &lt;b>",
      "lib | x.c | m0001 | 1,,m,unusedFunction,[STYLE] only msg",
      "lib | x.c | m0005 | 5,,m,knownCondition,[PORTABILITY] *inconclusive* m"}},
};

// Priorities 1 and 2 give h, 3 gives m, 4 and 5 give l; 0 and 6 are out of range and drop the
// violation. A missing priority counts as 3, as the NoPriority row with [P3] shows, and there the
// line attribute stands in for beginline. White space around the element's text is trimmed.
const ReaderCase kPmd[] = {
    {"pmd_priorities",
     R"(<pmd version="6.55.0">
          <file name="src/main/A.java">
            <violation beginline="3" endline="3" begincolumn="9" rule="UnusedLocalVariable" priority="1">
              Avoid unused local variables such as 'x' &amp; y.
            </violation>
            <violation beginline="4" rule="R2" priority="2">two</violation>
            <violation line="5" rule="NoPriority">three</violation>
            <violation beginline="6" rule="R4" priority="4">four</violation>
            <violation beginline="7" rule="R5" priority="5">five</violation>
            <violation beginline="8" rule="R0" priority="0">dropped</violation>
            <violation beginline="9" rule="R6" priority="6">dropped</violation>
          </file>
          <file name="src/main/Clean.java"/>
        </pmd>)",
     {"src/main | A.java (Error)",
      "src/main | A.java | h0003 | 3,9,h,UnusedLocalVariable,[P1] Avoid unused local variables such as 'x' &amp; y.",
      "src/main | A.java | h0004 | 4,,h,R2,[P2] two", "src/main | A.java | l0006 | 6,,l,R4,[P4] four",
      "src/main | A.java | l0007 | 7,,l,R5,[P5] five", "src/main | A.java | m0005 | 5,,m,NoPriority,[P3] three",
      "src/main | Clean.java (Info)"}},
};

// A finding takes its place from the elements around it: namespace as folder, type as file, and
// the innermost member or accessor in the line field, so A1 replaces M1 and gives "h00A1". A
// module replaces the file name of its target, and an issue's own Path, File and Line override all
// of that. The rule is CheckId:Category.TypeName.Name, whose last dot stays when the name is
// missing. A message is kept if its status is absent or exactly "Active". Folders sort without
// regard to letter case, so "src\lib" precedes "Top".
const ReaderCase kFxCop[] = {
    {"fxcop_locations_down_the_nesting",
     R"(<FxCopReport Version="10.0">
          <Namespaces><Namespace Name="Top"><Types><Type Name="T1"><Members><Member Name="M1">
            <Messages><Message CheckId="CA1822" Category="Performance" TypeName="MarkMembersAsStatic"
                FixCategory="NonBreaking">
              <Issue Name="Default" Level="Warning" Certainty="95">Mark M1 static</Issue></Message></Messages>
            <Accessors><Accessor Name="A1"><Messages><Message CheckId="CA1" Category="C" TypeName="N">
              <Issue Level="CriticalError">in accessor</Issue></Message></Messages></Accessor></Accessors>
          </Member></Members></Type></Types></Namespace></Namespaces>
          <Targets><Target Name="$(ProjectDir)/bin/App.dll"><Modules><Module Name="Core.dll"><Messages>
            <Message CheckId="CA2" Category="D" TypeName="O" Status="Active">
              <Issue Name="N" Level="Information">module</Issue>
              <Issue Path="src\lib" File="own.cs" Line="40" Level="Error">own place</Issue></Message>
            <Message CheckId="CA3" Status="Excluded"><Issue Level="Error">excluded</Issue></Message>
            <Message CheckId="CA4" Status="active"><Issue Level="Error">not active</Issue></Message>
          </Messages></Module></Modules>
          <Messages><Message CheckId="CA5" Category="E" TypeName="P"><Issue>target</Issue></Message></Messages>
          </Target></Targets>
        </FxCopReport>)",
     {"./bin | App.dll (Info)", "./bin | App.dll | l0000 | ,,l,CA5:E.P.,target",
      "./bin | Core.dll (Info)", "./bin | Core.dll | l0000 | ,,l,CA2:D.O.N,[Information] module",
      "src\\lib | own.cs (Error)", "src\\lib | own.cs | h0040 | 40,,h,CA2:D.O.,[Error] own place",
      "Top | T1 (Error)", "Top | T1 | h00A1 | A1,,h,CA1:C.N.,[CriticalError] in accessor",
      "Top | T1 | m00M1 | M1,,m,CA1822:Performance.MarkMembersAsStatic.Default,[Warning] *NonBreaking* Mark M1 static"}},
};

// Folder and file come from separate elements, so "c:\src\" is kept with its closing backslash.
// The documents carry no severity, and each defect becomes a warning. The rule is the first
// RULECATEGORY, a dot and the defect code; without a category "mspft" is used, as in
// "mspft.28182", and without a code the rule stays empty even though a category is given.
const ReaderCase kPrefast[] = {
    {"prefast_defects",
     R"(<DEFECTS>
          <DEFECT><SFA><FILEPATH>c:\src\</FILEPATH><FILENAME>a.cpp</FILENAME><LINE>12</LINE><COLUMN>5</COLUMN></SFA>
            <DEFECTCODE>6011</DEFECTCODE>
            <DESCRIPTION>Dereferencing NULL pointer 'p'.PREFAST_NEWLINEsecond, "line" &amp; more</DESCRIPTION>
            <CATEGORY><RULECATEGORY>mspft</RULECATEGORY><RULECATEGORY>second</RULECATEGORY></CATEGORY></DEFECT>
          <DEFECT><SFA><FILEPATH>lib</FILEPATH><FILENAME>b.cpp</FILENAME><LINE>3</LINE></SFA>
            <DEFECTCODE>28182</DEFECTCODE><CATEGORY><OTHER/></CATEGORY><DESCRIPTION>d</DESCRIPTION></DEFECT>
          <DEFECT><SFA><FILEPATH>lib</FILEPATH><FILENAME>b.cpp</FILENAME><LINE>4</LINE></SFA>
            <CATEGORY><RULECATEGORY>Own</RULECATEGORY></CATEGORY><DESCRIPTION>no code</DESCRIPTION></DEFECT>
        </DEFECTS>)",
     {"c:\\src\\ | a.cpp (Warn)",
      "c:\\src\\ | a.cpp | m0012 | 12,5,m,mspft.6011,[WARNING] Dereferencing NULL pointer 'p'. second; 'line' &amp; more",
      "lib | b.cpp (Warn)", "lib | b.cpp | m0003 | 3,,m,mspft.28182,[WARNING] d",
      "lib | b.cpp | m0004 | 4,,m,,[WARNING] no code"}},
};

const ReaderCase kIssues[] = {
    {"lint_issues_one_finding_per_location",
     R"(<issues format="6" by="lint 8.1.0">
          <issue id="UnusedResources" severity="error" message="R.string.x &lt;unused&gt;" category="Performance"
              priority="3" url="https://d.android.com">
            <location file="app/src/main/res/values/strings.xml" line="4" column="13"/>
            <location file="app/src/main/res/values-de/strings.xml" line="4" column="13"/>
          </issue>
          <issue id="HardcodedText" severity="Warning" message="w" category="">
            <location file="app/Main.kt" line="9"/></issue>
          <issue severity="Information" message="no id" category="Cat"><location file="app/Main.kt" line="1"/></issue>
          <issue id="Fatal" severity="Fatal" message="f" category="Correctness"><location file="Top.kt"/></issue>
          <issue id="NoLocation" severity="Error" message="nothing filed"/>
          <issue id="Ignored" severity="Ignore" message="dropped"><location file="app/Main.kt" line="2"/></issue>
        </issues>)",
     {". | Top.kt (Error)", ". | Top.kt | h0000 | ,,h,Correctness.Fatal,[FATAL] f",
      "app | Main.kt (Warn)", "app | Main.kt | l0001 | 1,,l,,[INFORMATION] no id",
      "app | Main.kt | m0009 | 9,,m,.HardcodedText,[WARNING] w",
      "app/src/main/res/values | strings.xml (Error)",
      "app/src/main/res/values | strings.xml | h0004 | 4,13,h,Performance.UnusedResources,[ERROR] R.string.x &lt;unused>",
      "app/src/main/res/values-de | strings.xml (Error)",
      "app/src/main/res/values-de | strings.xml | h0004 | 4,13,h,Performance.UnusedResources,[ERROR] R.string.x &lt;unused>"}},
};

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique within one instantiation, so the name of a new case must follow that.
std::string caseName(const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; }

// The prefix makes up the first part of the full name, as in
// ErrorList/StaticAnalysisReader.FilesTheFindingsOfTheDocument/error_list_citing_status_words,
// which allows filtering by reader. Prefixes must differ because the tables share one fixture, and
// a new table runs only once it has such a line.
INSTANTIATE_TEST_SUITE_P(ErrorList, StaticAnalysisReader, testing::ValuesIn(kErrorList), caseName);
INSTANTIATE_TEST_SUITE_P(Checkstyle, StaticAnalysisReader, testing::ValuesIn(kCheckstyle), caseName);
INSTANTIATE_TEST_SUITE_P(Cppcheck, StaticAnalysisReader, testing::ValuesIn(kCppcheck), caseName);
INSTANTIATE_TEST_SUITE_P(Pmd, StaticAnalysisReader, testing::ValuesIn(kPmd), caseName);
INSTANTIATE_TEST_SUITE_P(FxCop, StaticAnalysisReader, testing::ValuesIn(kFxCop), caseName);
INSTANTIATE_TEST_SUITE_P(Prefast, StaticAnalysisReader, testing::ValuesIn(kPrefast), caseName);
INSTANTIATE_TEST_SUITE_P(Issues, StaticAnalysisReader, testing::ValuesIn(kIssues), caseName);

}  // namespace
