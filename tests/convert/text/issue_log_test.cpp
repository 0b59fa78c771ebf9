// The build-log parser line by line: each step of the location and message patterns as a log
// line and what it files, make's and MSBuild's folder lines, and lines no pattern may choke on.
#include "log_findings.h"

#include "support/temp_dir.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

using Rows = std::vector<std::string>;

struct LogCase {
    const char* what;
    std::string log;
    Rows rows;  // "folder | file | line,column,letter,rule,[CATEGORY] text"
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.what; }

const std::vector<LogCase>& logCases() {
    static const std::vector<LogCase> cases = {
        {"gcc warning with its option as rule",
         "src/main.c:12:5: warning: implicit declaration of function 'f' [-Wimplicit-function-declaration]",
         {"src | main.c | 12,5,m,-Wimplicit-function-declaration,[WARNING] implicit declaration of function 'f'"}},
        {"error without column or rule", "src/a.c:3: error: expected ';'", {"src | a.c | 3,,h,,[ERROR] expected ';'"}},
        {"note has no level", "src/a.c:7:1: note: declared here", {}},
        {"fatal error", "src/a.c:1:10: fatal error: x.h: No such file or directory",
         {"src | a.c | 1,10,h,,[FATAL] x.h: No such file or directory"}},
        {"any word before warning", "lib/b.c:4: cl-style warning: ignored",
         {"lib | b.c | 4,,m,,[WARNING] ignored"}},
        {"MSVC warning with its project in brackets",
         "C:\\src\\a.cpp(12,5): warning C4996: 'strcpy' is unsafe. [C:\\src\\app.vcxproj]",
         {". | C:\\src\\a.cpp | 12,5,m,C4996,[WARNING] 'strcpy' is unsafe. "}},
        {"pylint letter and digits before a colon", "foo.py:10:0: C0111: Missing docstring",
         {". | foo.py | 10,0,l,0111,[CONVENTION] Missing docstring"}},
        {"flake8 E code", "x.py:1:80: E501 line too long", {". | x.py | 1,80,h,E501,[ERROR] line too long"}},
        {"flake8 C9 complexity", "x.py:9:1: C901 'f' is too complex",
         {". | x.py | 9,1,l,C901,[REFACTOR] 'f' is too complex"}},
        {"flake8 F pyflakes", "x.py:1:1: F401 'os' imported but unused",
         {". | x.py | 1,1,h,F401,[ERROR] 'os' imported but unused"}},
        {"flake8 N naming", "x.py:2:1: N802 function name should be lowercase",
         {". | x.py | 2,1,l,N802,[CONVENTION] function name should be lowercase"}},
        {"PC-lint Info 830 is a note", "a.c(10): Info 830: Location cited", {}},
        {"PC-lint other Info", "a.c(10): Info 715: Symbol not referenced",
         {". | a.c | 10,,l,715,[INFORMATION] Symbol not referenced"}},
        {"PC-lint Note is a suggestion", "a.c(10): Note 1960: Violates rule",
         {". | a.c | 10,,l,1960,[SUGGESTION] Violates rule"}},
        {"priority after a check name", "lib.c:5: some-check P2 use of strcpy",
         {". | lib.c | 5,,m,some-check,[P2] use of strcpy"}},
        {"pylint parseable bracketed code", "tool.py:8: [W0612(unused-variable), load] Unused variable 'l'",
         {". | tool.py | 8,,m,W0612(unused-variable); load,[WARNING] Unused variable 'l'"}},
        {"bracketed code keeps its trailing blanks", "x.py:3: [W123  ] bad", {". | x.py | 3,,m,W123  ,[WARNING] bad"}},
        {"pylint parseable code without an object keeps its blank",
         "tool.py:1: [C0114(missing-module-docstring), ] Missing module docstring",
         {". | tool.py | 1,,l,C0114(missing-module-docstring); ,[CONVENTION] Missing module docstring"}},
        {"line break inside a line becomes a blank in the row", "a.c:1: error: x\ry [-Wz\rq]",
         {". | a.c | 1,,h,-Wz q,[ERROR] x y"}},
        {"javac lint word in brackets", "App.java:10: warning: [rawtypes] found raw type: List",
         {". | App.java | 10,,m,rawtypes,[WARNING]  found raw type: List"}},
        {"single letter takes the rule before a colon", "m.py:3: E: bad-thing: oops",
         {". | m.py | 3,,h,bad-thing,[ERROR] oops"}},
        {"digits in the trailing bracket join the text", "m.c:3: W unused [12/3]",
         {". | m.c | 3,,m,,[WARNING] unused [12/3]"}},
        {"trailing bracket after a code keeps the code as rule", "m.c:4: error E12: bad [misc]",
         {". | m.c | 4,,h,E12,[ERROR] bad [misc]"}},
        {"no severity word is a warning", "src/x.c:4: something odd", {"src | x.c | 4,,m,,[WARNING] something odd"}},
        {"no line and no severity is skipped", "src/x.c: something odd", {}},
        {"a file name with a blank needs a severity word", "my file.c:4: odd", {}},
        {"empty message is skipped", "src/x.c:4:   ", {}},
        {"markup and typographic quotes", "a.c:1: warning: a < b && ‘c’ [-Wx]",
         {". | a.c | 1,,m,-Wx,[WARNING] a &lt; b &amp;&amp; 'c'"}},
        {"markup characters and quotes side by side", "a.c:1: warning: <<&&\xE2\x80\x98\xE2\x80\x99&lt; x",
         {". | a.c | 1,,m,,[WARNING] &lt;&lt;&amp;&amp;''&amp;lt; x"}},
        {"other quotes and cut quotes stay as they are",
         "a.c:1: warning: \xE2\x80 x \xE2\x80\x9C\xE2\x80\x9D \xE2\xE2\x80\x99 \xE2\x80\x98\xE2\x80",
         {". | a.c | 1,,m,,[WARNING] \xE2\x80 x \xE2\x80\x9C\xE2\x80\x9D \xE2' '\xE2\x80"}},
        {"byte-order mark before the first finding", "\xEF\xBB\xBF" "a.c:1:1: error: first\nb.c:2: error: second\n",
         {". | a.c | 1,1,h,,[ERROR] first", ". | b.c | 2,,h,,[ERROR] second"}},
        {"byte-order mark before a make line", "\xEF\xBB\xBFmake: Entering directory '/w'\na.c:1: error: x\n",
         {"/w | a.c | 1,,h,,[ERROR] x"}},
        {"absolute project path keeps its leading slash",
         "/w/src/a.cpp(3): warning C4244: conversion [/w/src/app.vcxproj]",
         {"/w/src | a.cpp | 3,,m,C4244,[WARNING] conversion "}},
        {"build tool message belongs to the project",
         "LINK : warning LNK4098: defaultlib conflicts [/w/app/app.vcxproj]",
         {"/w/app | app.vcxproj | ,,m,LNK4098,[WARNING] defaultlib conflicts  [LINK]"}},
        {"build tool message with a line belongs to the project",
         "MSBUILD(12): error MSB3073: command exited [/w/app/app.vcxproj]",
         {"/w/app | app.vcxproj | ,,h,MSB3073,[ERROR] command exited  [MSBUILD:12]"}},
        {"carriage returns and blank lines", "\r\n\n  src/a.c:2: error: x\r\n",
         {"src | a.c | 2,,h,,[ERROR] x"}},
        {"duplicate findings give one comment", "a.c:1: error: x\na.c:1: error: x\n", {". | a.c | 1,,h,,[ERROR] x"}},
        {"make folders nest and pop",
         "make: Entering directory `/w'\n"
         "make[1]: Entering directory '/w/lib'\n"
         "util.c:3:1: warning: a [-Wa]\n"
         "make[1]: Leaving directory '/w/lib'\n"
         "src/b.c:4: error: b\n"
         "gmake[2]: Leaving directory `/w'\n"
         "gmake: Leaving directory `/w'\n"
         "c.c:5: error: c\n",
         {". | c.c | 5,,h,,[ERROR] c", "/w/lib | util.c | 3,1,m,-Wa,[WARNING] a", "/w/src | b.c | 4,,h,,[ERROR] b"}},
        {"make with typographic quotes",
         "make[1]: Entering directory \xE2\x80\x98/w/app\xE2\x80\x99\nmain.c:8:5: error: x\n",
         {"/w/app | main.c | 8,5,h,,[ERROR] x"}},
        {"absolute file inside the make folder",
         "make: Entering directory '/w'\n/w/src/a.c:1: error: x\n/opt/inc/b.h:2: error: y\n",
         {"/w | ../opt/inc/b.h | 2,,h,,[ERROR] y", "/w/src | a.c | 1,,h,,[ERROR] x"}},
        {"MSBuild project lines",
         "1>Project \"/w/app/app.sln\" on node 1 (default targets).\n"
         "2>Project \"/w/lib/lib.vcxproj\" (2) is building \"/w/lib/x.vcxproj\" (3).\n"
         "src/a.cpp(3): error C2065: 'x': undeclared identifier\n"
         "Done Building Project \"/w/lib/lib.vcxproj\" (default targets).\n"
         "b.cpp(4): error C2065: 'y': undeclared identifier\n",
         {"/w/app | b.cpp | 4,,h,C2065,[ERROR] 'y': undeclared identifier",
          "/w/lib/src | a.cpp | 3,,h,C2065,[ERROR] 'x': undeclared identifier"}},
        {"project path with backslashes has no folder",
         "Project \"C:\\w\\app.sln\" on node 1.\nsrc/a.cpp(3): error C1: x\n", {"src | a.cpp | 3,,h,C1,[ERROR] x"}},
    };
    return cases;
}

class LogLine : public testing::TestWithParam<LogCase> {};

TEST_P(LogLine, FilesWhatTheToolReported) {
    Rows rows = vxtest::logRows(GetParam().log);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Patterns, LogLine, testing::ValuesIn(logCases()), vxtest::PrintedName());

TEST(BuildLog, LongFilePathKeepsItsLastBytes) {
    const std::string folder(300, 'd');
    const Rows rows = vxtest::logRows(folder + "/a.c:1: error: x\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::string(251, 'd') + " | a.c | 1,,h,,[ERROR] x");
}

TEST(BuildLog, FoldersAreRelativeToTheBasePath) {
    vxtest::TempDir dir;
    dir.write("src/a.c", "int x;\n");
    const std::string base = dir.path().string();
    EXPECT_EQ(vxtest::logRows(base + "/src/a.c:1: error: x\n", base), Rows{"src | a.c | 1,,h,,[ERROR] x"});
}

// Lines built to make a backtracking matcher take quadratic time or give up: at a quarter of
// the length limit a quadratic pattern would not finish or would throw; each must be read
// without an exception. (Their timing at the full length is in the log-parse benchmark.)
TEST(BuildLog, PathologicalLinesAreReadInOnePass) {
    const std::size_t n = zol::kLongestLogLine / 4;
    const std::vector<std::string> lines = {
        "a.c:1: [F" + std::string(n, '1'),
        "a.c:1: E" + std::string(n, '1'),
        "a.c:1: " + std::string(n, 'a') + " warnin",
        "a.c:1: error" + std::string(n, ' ') + "x",
        "a.c:1: x [" + std::string(n, '[') ,
        std::string(n, 'a') + "(" + std::string(30, 'b'),
        "a" + std::string(n, ' ') + ":1: error: x",
        "a.c(" + std::string(n, '1'),
        "Project \"" + std::string(n, '"'),
        "make: Entering directory `" + std::string(n, '\''),
    };
    for (const std::string& line : lines) {
        Rows rows;
        EXPECT_NO_THROW(rows = vxtest::logRows(line + "\nb.c:2: error: y\n")) << line.substr(0, 40);
        // The line after it is still read (in whatever folder a make line announced).
        EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                               [](const std::string& row) { return row.ends_with(" | b.c | 2,,h,,[ERROR] y"); }),
                  rows.end())
            << line.substr(0, 40);
    }
}

// A text of markup characters and quotes far longer than a read block is escaped whole, in order.
TEST(BuildLog, LongTextsOfMarkupAreEscapedWhole) {
    std::string text, escaped;
    for (int i = 0; i < 40000; ++i) {
        text += "&<\xE2\x80\x98x\xE2\x80\x99";
        escaped += "&amp;&lt;'x'";
    }
    const Rows rows = vxtest::logRows("a.c:1: error: " + text + "\nb.c:2: error: &y\n");
    EXPECT_EQ(rows, (Rows{". | a.c | 1,,h,,[ERROR] " + escaped, ". | b.c | 2,,h,,[ERROR] &amp;y"}));
}

TEST(BuildLog, OverlongLineIsPassedOverWithAWarning) {
    const std::string log = "a.c:1: error: x\nb.c:2: error: " + std::string(zol::kLongestLogLine, 'y') + "\nc.c:3: error: z";
    std::ostringstream out;
    std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
    Rows rows = vxtest::logRows(log);
    std::cout.rdbuf(saved);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Rows{". | a.c | 1,,h,,[ERROR] x", ". | c.c | 3,,h,,[ERROR] z"}));
    EXPECT_EQ(out.str(), "Warning: line 2 of \"/w/build.log\" is longer than 1 MiB and is passed over.\n");
}

TEST(BuildLog, ALogWithoutFindingsLeavesItsSuite) {
    zol::reporter::Suite temporary("report");
    zol::IssuePlacement placement(temporary, "/w/build.log", "");
    std::istringstream in("all good\n");
    zol::readBuildLog(in, placement, "/w/build.log");
    ASSERT_TRUE(temporary.suites.first("Static Analysis"));
    EXPECT_EQ(temporary.suites.first("Static Analysis")->annotations.first("Context")->description, "/w/build.log");
}

}  // namespace
