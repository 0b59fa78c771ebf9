// The JUnit reader's producer rules that the real files in tests/data/junit do not reach, on
// small hand-written files shaped like each producer's output.
#include "junit_reading.h"

#include "support/scoped_cwd.h"
#include "support/temp_dir.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using zol::reporter::Annotation;
using zol::reporter::Case;
using zol::reporter::CaseStatus;
using zol::reporter::Suite;
using zol::reporter::SuiteType;
using Cases = std::vector<std::string>;

// One row of the detection table: a label for the test, the path the report claims to come from,
// the report text, and the producer expected. An empty producer means the reader must recognise
// none.
struct Detection {
    const char* name;
    const char* path;
    const char* xml;
    const char* producer;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Detection. Without it a failing row would be printed as raw bytes.
void PrintTo(const Detection& c, std::ostream* out) { *out << c.name; }

class ProducerDetection : public testing::TestWithParam<Detection> {};

TEST_P(ProducerDetection, FirstRuleThatHoldsDecides) {
    const Detection& d = GetParam();
    // The empty second argument means no source root, so the path and the XML alone decide the
    // producer.
    EXPECT_EQ(vxtest::readJUnitText(d.xml, "", d.path).producer, d.producer);
}

// Several rows differ in one detail to pin the border of a rule. The surefire row names its suite
// "pytest", so the path must win over the name. "a.JS" and "login.SPEC" show that extensions match
// in either case. An assertions attribute means PHPUnit with a nested suite but nothing without
// one, and a root with a disabled attribute needs a name to count as gtest. Row labels must be
// unique and keep to letters, digits and underscores, which is what GoogleTest accepts in test
// names.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProducerDetection,
    testing::Values(
        Detection{"surefire", "/b/target/surefire-reports/TEST-a.xml", R"x(<testsuite name="pytest"/>)x", "surefire"},
        Detection{"failsafe", "/b/target/failsafe-reports/TEST-a.xml", R"x(<testsuite name="x"/>)x", "surefire"},
        Detection{"nose2", "/r.xml", R"x(<testsuite name="nose2-junit"/>)x", "pytest"},
        Detection{"nosetests", "/r.xml", R"x(<testsuite name="nosetests"/>)x", "pytest"},
        Detection{"rspec", "/r.xml", R"x(<testsuite name="rspec"/>)x", "rspec"},
        Detection{"mocha_name", "/r.xml", R"x(<testsuite name="Mocha Tests"/>)x", "mocha"},
        Detection{"testem", "/r.xml", R"x(<testsuite name="Testem Tests"/>)x", "testem"},
        Detection{"mocha_file", "/r.xml", R"x(<testsuite name="s" file="test/a.JS"/>)x", "mocha"},
        Detection{"phpunit_file", "/r.xml", R"x(<testsuite name="s" file="/src/ATest.php"/>)x", "phpunit"},
        Detection{"phpunit_assertions", "/r.xml", R"x(<testsuite name="s" assertions="3"><testsuite name="t"/></testsuite>)x",
                  "phpunit"},
        Detection{"assertions_without_nesting", "/r.xml", R"x(<testsuite name="s" assertions="3"/>)x", ""},
        Detection{"karma", "/r.xml", R"x(<testsuite name="Chrome Headless 118.0 (Mac OS 10.15.7)"/>)x", "karma"},
        // A name ending in ")" ends the detection even when it names no browser.
        Detection{"parenthesis_not_a_browser", "/r.xml", R"x(<testsuite name="Suite (slow)" package="specs/a.spec"/>)x", ""},
        Detection{"chutzpah", "/r.xml", R"x(<testsuite name="MyLib.Tests.ts"/>)x", "chutzpah"},
        Detection{"dotted_name", "/r.xml", R"x(<testsuite name="com.acme.FooTest"/>)x", ""},
        Detection{"gauge", "/r.xml", R"x(<testsuite name="Login" package="specs/login.SPEC"/>)x", "gauge"},
        Detection{"jest", "/r.xml", R"x(<testsuites name="jest tests"><testsuite name="a"/></testsuites>)x", "jest"},
        Detection{"mocha_root", "/r.xml", R"x(<testsuites name="Mocha Tests"/>)x", "mocha"},
        Detection{"gtest", "/r.xml", R"x(<testsuites name="AllTests" disabled="0"/>)x", "gtest"},
        Detection{"unnamed_not_gtest", "/r.xml", R"x(<testsuites disabled="0"><testsuite name="a"/></testsuites>)x", ""},
        Detection{"wdio_property", "/r.xml",
                  R"x(<testsuite name="a"><properties><property name="capabilities" value="chrome"/></properties></testsuite>)x",
                  "wdio"},
        Detection{"java_property", "/r.xml",
                  R"x(<testsuite name="a"><properties><property name="java.version" value="17"/></properties></testsuite>)x",
                  ".java"},
        Detection{"phpunit_class_attribute", "/r.xml",
                  R"x(<testsuite name="a"><testcase name="t" class="App\FooTest"/></testsuite>)x", "phpunit"}),
    vxtest::PrintedName());

// The producer is state of the whole read, not of one suite: the featureFile property in the first
// suite settles it, and the later suite whose name starts with "Mocha" must not change it.
TEST(JUnitProducers, ProducerFoundInOneSuiteHoldsForTheNext) {
    auto read = vxtest::readJUnitText(R"x(<testsuites>
        <testsuite name="first"><properties><property name="featureFile" value="file:///w/login.feature"/></properties>
          <testcase name="a" classname="first"/></testsuite>
        <testsuite name="Mocha later"><testcase name="b" classname="Mocha later"/></testsuite>
      </testsuites>)x");
    EXPECT_EQ(read.producer, "wdio");
    const Suite& first = *vxtest::suiteAt(*read.suite, {"first"});
    EXPECT_EQ(first.source_file, "/w/login.feature");
}

// Karma writes the browser into the classname with spaces and dots turned into underscores.
// Without a source root that classname stays whole as the suite name, the package "web" is not put
// in front a second time, and the case keeps its full name.
TEST(JUnitProducers, KarmaNamesAndClassSuites) {
    auto read = vxtest::readJUnitText(R"x(<testsuite name="Chrome Headless 118.0 (Mac OS 10.15.7)" package="web">
        <testcase name="Calculator adds" classname="Chrome_Headless_118_0_(Mac_OS_10_15_7).web.Calculator"/>
      </testsuite>)x");
    EXPECT_EQ(vxtest::caseList(*read.suite),
              (Cases{"Chrome_Headless_118_0_(Mac_OS_10_15_7).web.Calculator/Calculator adds passed"}));
}

// A source root lets the reader look up the class behind the browser prefix. A class that is found
// moves into the folder of its file, and one that is not found stays at the top under its full
// classname.
TEST(JUnitProducers, KarmaClassSuiteWithSourceRoot) {
    vxtest::TempDir sources;
    // The describe text has to equal the class part of the classname, "Calculator", since the file
    // name calc.spec.js does not contain it.
    sources.write("src/calc.spec.js", "describe('Calculator', () => {});\n");
    const std::string xml = R"x(<testsuite name="Chrome 90.0 (Linux)">
        <testcase name="Calculator adds" classname="Chrome_90_0_(Linux).Calculator"/>
        <testcase name="Unknown thing" classname="Chrome_90_0_(Linux).Unknown"/>
      </testsuite>)x";
    auto read = vxtest::readJUnitText(xml, sources.path().string());
    // Both cases lose the leading class name, "Calculator adds" becoming "adds" and "Unknown
    // thing" becoming "thing", although no file was found for the second. In the found suite " | "
    // replaces the dot between browser and class.
    EXPECT_EQ(vxtest::caseList(*read.suite),
              (Cases{"src/Chrome_90_0_(Linux) | Calculator/adds passed",
                     "Chrome_90_0_(Linux).Unknown/thing passed"}));
    EXPECT_EQ(vxtest::suiteAt(*read.suite, {"src", "Chrome_90_0_(Linux) | Calculator"})->source_file,
              (sources.path() / "src/calc.spec.js").string());
    // The same text read without a source root keeps the class name in the case name, so the
    // shortening above depends on the root being given.
    auto without = vxtest::readJUnitText(xml);
    EXPECT_EQ(vxtest::caseList(*without.suite).front(), "Chrome_90_0_(Linux).Calculator/Calculator adds passed");
}

// Chutzpah puts the module before a colon in the case name. Cases with a module go to a suite of
// that name, the others to a suite named after the script, here "MyLib.Tests" without its folder
// and ".js".
TEST(JUnitProducers, ChutzpahModulesAndFile) {
    auto read = vxtest::readJUnitText(R"x(<testsuite name="scripts/MyLib.Tests.js">
        <testcase name="Math: adds"/><testcase name="Math:"/><testcase name="plain"/>
      </testsuite>)x");
    EXPECT_EQ(read.producer, "chutzpah");
    // The list goes suite by suite, so "plain" comes first although it is last in the XML. The
    // text after the colon is taken as it is, which leaves the space in " adds", and a module with
    // nothing after the colon gives the case name "~".
    EXPECT_EQ(vxtest::caseList(*read.suite),
              (Cases{"MyLib.Tests/plain passed", "Math/ adds passed", "Math/~ passed"}));
    // Module suites exist nowhere in the XML, so they have to take over the file of the suite they
    // were split from, folder included.
    EXPECT_EQ(vxtest::suiteAt(*read.suite, {"Math"})->source_file, "scripts/MyLib.Tests.js");
    EXPECT_EQ(vxtest::suiteAt(*read.suite, {"MyLib.Tests"})->source_file, "scripts/MyLib.Tests.js");
}

// For Gauge a package ending in ".spec" is the source file. Treated like other packages it would
// give a suite "specs/login.spec.Login" with no file.
TEST(JUnitProducers, GaugeSpecIsTheFileNotAPackage) {
    auto read = vxtest::readJUnitText(R"x(<testsuite name="Login" package="specs/login.spec">
        <testcase name="Log in works" classname="Login"/></testsuite>)x");
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"Login/Log in works passed"}));
    EXPECT_EQ(vxtest::suiteAt(*read.suite, {"Login"})->source_file, "specs/login.spec");
}

// The general rule that the Gauge case departs from: package and name are joined by a dot,
// "com.acme" and "FooTest" giving "com.acme.FooTest".
TEST(JUnitProducers, PackagePrefixesTheNameForOtherProducers) {
    auto read = vxtest::readJUnitText(R"x(<testsuite name="FooTest" package="com.acme"><testcase name="t"/></testsuite>)x");
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"com.acme.FooTest/t passed"}));
}

// A suite named after a file gives that file as its source and its base name, "cart.test", as the
// suite name.
TEST(JUnitProducers, JestFileNamedSuites) {
    auto read = vxtest::readJUnitText(R"x(<testsuites name="jest tests">
        <testsuite name="src/cart.test.js">
          <testcase classname="Cart totals sums" name="Cart totals sums" file="src/cart.test.js"/>
          <testcase classname="Cart" name="Cart  empties"/>
        </testsuite></testsuites>)x");
    // The first case's classname just repeats its name, so it makes no class suite and the name
    // stays whole. The second has a real class, "Cart", which becomes its suite and is cut from
    // the name together with both spaces after it.
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"cart.test/Cart totals sums passed", "Cart/empties passed"}));
    EXPECT_EQ(vxtest::suiteAt(*read.suite, {"cart.test"})->source_file, "src/cart.test.js");
}

TEST(JUnitProducers, PhpUnitNestedSuites) {
    // Without a source root the outer suite is kept; nested suites become child suites, and data
    // sets ("Suite::method") are read into their class suite.
    const std::string xml = R"x(<testsuites>
      <testsuite name="All" tests="3" assertions="5">
        <testsuite name="App\FooTest" file="/src/FooTest.php" assertions="4">
          <testcase name="testA" class="App\FooTest" classname="App.FooTest" file="/src/FooTest.php"/>
          <testsuite name="App\FooTest::testB">
            <testcase name="testB with data set #0" class="App\FooTest" file="/src/FooTest.php"/>
            <testcase name="testB with data set #1" class="App\FooTest" file="/src/FooTest.php">
              <failure type="PHPUnit\Framework\ExpectationFailedException">Failed asserting that false is true.</failure>
            </testcase>
          </testsuite>
        </testsuite>
      </testsuite></testsuites>)x";
    auto read = vxtest::readJUnitText(xml);
    EXPECT_EQ(read.producer, "phpunit");
    // The suite "App\FooTest::testB" must leave no level of its own: its two cases stand beside
    // testA, in document order.
    EXPECT_EQ(vxtest::caseList(*read.suite),
              (Cases{"All/App.FooTest/testA passed", "All/App.FooTest/testB with data set #0 passed",
                     "All/App.FooTest/testB with data set #1 failed"}));
    // "All" holds suites but no cases of its own, which makes it a folder. A suite that holds
    // cases is SuiteType::automatic, as AttributesAndProperties checks.
    EXPECT_EQ(vxtest::suiteAt(*read.suite, {"All"})->type, SuiteType::folder);

    // With a source root the outer suite is only a container: the class suite lands at the top.
    vxtest::TempDir sources;
    // The folder is empty on purpose: giving a source root is enough to change the layout, even
    // when no file can be found in it.
    auto rooted = vxtest::readJUnitText(xml, sources.path().string());
    EXPECT_EQ(vxtest::caseList(*rooted.suite).front(), "App.FooTest/testA passed");
    // The line above looks at the first case alone, so this one makes sure that the outer suite is
    // gone altogether.
    EXPECT_EQ(rooted.suite->suites.count("All"), 0u);
}

// The same flattening when the class suite is itself the document's root element and the cases
// carry a plain classname instead of PHPUnit's class attribute.
TEST(JUnitProducers, PhpUnitDataSetsFlattenIntoTheirClass) {
    auto read = vxtest::readJUnitText(R"x(<testsuite name="FooTest" file="/src/FooTest.php">
        <testsuite name="FooTest::testB">
          <testcase name="testB #0" classname="FooTest"/><testcase name="testB #1" classname="FooTest"/>
        </testsuite></testsuite>)x");
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"FooTest/testB #0 passed", "FooTest/testB #1 passed"}));
}

// Data-set levels nested in each other are read into their class suite: the file it has reaches
// every level, and one that a level finds for itself stays with that level.
TEST(JUnitProducers, PhpUnitDataSetLevelsAndTheSuitesFile) {
    // The path is 309 characters long, more than the 256 at which property values are cut, and
    // each suite below must still receive it whole.
    const std::string file = "/src/" + std::string(300, 'f') + ".php";
    // Opening and closing tags are collected apart so that the four levels end up inside each
    // other, "0" outermost, instead of side by side. Each level has its own case ahead of the next
    // level.
    std::string levels, ends;
    for (const std::string level : {"0", "1", "2", "3"}) {
        levels += "<testsuite name='FooTest::" + level + "'><testcase name='t' classname='Deep" + level + "'/>";
        ends += "</testsuite>";
    }
    // The "After" case follows all the closing tags and so belongs to the outer suite again. It
    // shows that leaving the levels does not lose the outer suite's file.
    auto deep = vxtest::readJUnitText("<testsuite name='FooTest' file='" + file + "'>" + levels + ends +
                                      "<testcase name='t' classname='After'/></testsuite>");
    // Each classname differs, so each level's case makes its own suite at the top, where the file
    // that reached that level can be read off.
    for (const char* suite : {"Deep0", "Deep1", "Deep2", "Deep3", "After"})
        EXPECT_EQ(vxtest::suiteAt(*deep.suite, {suite})->source_file, file) << suite;

    // Here the outer suite has no file and level "a" finds one in a property. InA stands after the
    // nested level "b" has closed, so the file must still hold once "b" is left.
    auto found = vxtest::readJUnitText(
        "<testsuite name='FooTest'><testsuite name='FooTest::a'><properties><property name='file' "
        "value='/src/A.php'/></properties><testsuite name='FooTest::a::b'><testcase name='t' classname='InB'/>"
        "</testsuite><testcase name='t' classname='InA'/></testsuite><testcase name='t' classname='After'/>"
        "</testsuite>");
    // Level "b" has no file of its own and takes the one of the level around it.
    EXPECT_EQ(vxtest::suiteAt(*found.suite, {"InB"})->source_file, "/src/A.php");
    EXPECT_EQ(vxtest::suiteAt(*found.suite, {"InA"})->source_file, "/src/A.php");
    // The file found by "a" must not leak outwards: a case of the outer suite after "a" has closed
    // gets none.
    EXPECT_EQ(vxtest::suiteAt(*found.suite, {"After"})->source_file, "");
}

// RSpec classnames are file paths with dots for slashes: "spec.models.cart_spec" stands for
// spec/models/cart_spec.rb. If that file exists below the source root the parts become nested
// suites, otherwise the dotted name stays one suite at the top.
TEST(JUnitProducers, RspecFilesBelowTheSourceRoot) {
    vxtest::TempDir sources;
    sources.write("spec/models/cart_spec.rb", "describe Cart do\nend\n");
    vxtest::TempDir elsewhere;
    // Working from an empty folder means that the spec file can be found through the source root
    // alone, not relative to the current folder. The folder is declared before this object and
    // therefore outlives it.
    vxtest::ScopedWorkingFolder cwd(elsewhere.path());
    auto read = vxtest::readJUnitText(R"x(<testsuite name="rspec">
        <testcase classname="spec.models.cart_spec" name="Cart sums items"/>
        <testcase classname="spec.models.gone_spec" name="Gone works"/>
      </testsuite>)x",
                                      sources.path().string());
    // Unlike with Karma, the case names keep their leading "Cart" and "Gone", because the class
    // here is a file and not the described subject.
    EXPECT_EQ(vxtest::caseList(*read.suite),
              (Cases{"spec/models/cart_spec/Cart sums items passed", "spec.models.gone_spec/Gone works passed"}));
    EXPECT_EQ(vxtest::suiteAt(*read.suite, {"spec", "models", "cart_spec"})->source_file,
              (sources.path() / "spec/models/cart_spec.rb").string());
}

// Testem gives the browser as classname, so the real suite has to come from the case name. A lint
// result goes to a common "Lint" suite of the browser with its name left whole. Otherwise the text
// before the colon, "Unit | Cart", is the module, and it is looked up in the sources.
TEST(JUnitProducers, TestemLintAndSourceLookup) {
    vxtest::TempDir sources;
    sources.write("tests/unit/cart-test.js", "module('Unit | Cart', function () {});\n");
    auto read = vxtest::readJUnitText(R"x(<testsuite name="Testem Tests">
        <testcase classname="Chrome 90" name="ESLint | app/cart.js"/>
        <testcase classname="Chrome 90" name="Unit | Cart: totals"/>
      </testsuite>)x",
                                      sources.path().string());
    // The slash in "app/cart.js" is part of the case name, not a suite level. The second case has
    // the folders tests/unit in front because its module was found in tests/unit/cart-test.js.
    EXPECT_EQ(vxtest::caseList(*read.suite),
              (Cases{"Chrome 90 | Lint/ESLint | app/cart.js passed", "tests/unit/Chrome 90 | Unit | Cart/totals passed"}));
}

// The capabilities value is cut from the front of the classname to get the class:
// "chrome.120.Login page" leaves "Login page", which the describe text matches. The value contains
// a dot itself, so splitting at the first dot would give the wrong class.
TEST(JUnitProducers, WdioCapabilitiesPrefixTheClassSuite) {
    vxtest::TempDir sources;
    sources.write("test/login.e2e.js", "describe('Login page', () => {});\n");
    auto read = vxtest::readJUnitText(R"x(<testsuite name="Login page">
        <properties><property name="capabilities" value="chrome.120"/></properties>
        <testcase classname="chrome.120.Login page" name="logs in"/>
      </testsuite>)x",
                                      sources.path().string());
    EXPECT_EQ(read.producer, "wdio");
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"test/chrome.120 | Login page/logs in passed"}));
    const Suite& classSuite = *vxtest::suiteAt(*read.suite, {"test", "chrome.120 | Login page"});
    // The class suite is not the suite in the XML, so its "Context" annotation records where the
    // cases came from: the description is the XML suite's name and the comments are its
    // properties.
    const Annotation* context = classSuite.annotations.first("Context");
    // An assertion that ends the test, since the lines below dereference the pointer.
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->description, "Login page");
    EXPECT_EQ(context->comments.first("capabilities")->description, "chrome.120");
}

TEST(JUnitProducers, SurefireSuitesFindTheirJavaFile) {
    vxtest::TempDir sources;
    sources.write("pom.xml", "<project/>");
    sources.write("src/test/java/com/acme/FooTest.java", "package com.acme;\npublic class FooTest {}\n");
    // A second copy of the class in the build output. The lookup has to settle on the one below
    // src/test/java.
    sources.write("target/classes/com/acme/FooTest.java", "package com.acme;\npublic class FooTest {}\n");
    // The surefire-reports folder in the path is what makes this a Surefire report; neither the
    // suite name nor its content says so.
    auto read = vxtest::readJUnitText(R"x(<testsuite name="com.acme.FooTest(slow)">
        <testcase name="works" classname="com.acme.FooTest(slow)"/></testsuite>)x",
                                      sources.path().string(), "/b/target/surefire-reports/TEST-com.acme.FooTest.xml");
    // "(slow)" is no part of the Java class, so the lookup does without it, yet it stays in the
    // suite name. The suite keeps its full dotted name below the package folders.
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"src/test/java/com/acme/com.acme.FooTest(slow)/works passed"}));
}

TEST(JUnitProducers, MochaCasesLandInTheFolderOfTheirFile) {
    // The suite sits in the folder of its file; its cases' class suite goes to the same folder,
    // not to a second folder of that name inside it.
    vxtest::TempDir sources;
    // The full path of the written file goes into the XML, so the reader has to make it relative
    // to the source root to arrive at the folder "test".
    const auto spec = sources.write("test/calc.spec.js", "describe('Calculator', () => {});\n");
    auto read = vxtest::readJUnitText(R"x(<testsuites name="Mocha Tests"><testsuite name="Calculator" file=")x" +
                                          spec.string() + R"x(">
          <testcase name="Calculator adds" classname="adds"/>
          <testcase name="Calculator memory clears" classname="clears"/>
        </testsuite></testsuites>)x",
                                      sources.path().string());
    // Mocha's classname is the end of the case name, and what stands before it names the suite.
    // "Calculator memory clears" without "clears" gives the suite "Calculator memory" and the case
    // "clears".
    EXPECT_EQ(vxtest::caseList(*read.suite),
              (Cases{"test/Calculator/adds passed", "test/Calculator memory/clears passed"}));
}

// Where a class was placed may be remembered between cases, but two things must still come out
// right: a class that returns after another one, and a class seen again once the producer has
// changed.
TEST(JUnitProducers, ClassesComingBackOrUnderAnotherProducerArePlacedAgain) {
    vxtest::TempDir sources;
    sources.write("tests/test_a.py", "class TestA: pass\n");
    sources.write("tests/test_b.py", "class TestB: pass\n");
    sources.write("py/foo.py", "class Foo: pass\n");
    vxtest::TempDir elsewhere;
    vxtest::ScopedWorkingFolder cwd(elsewhere.path());
    // TestA comes back after TestB and then repeats directly, which covers both a change of class
    // and an unchanged one.
    auto pytest = vxtest::readJUnitText(R"x(<testsuite name="pytest">
        <testcase classname="tests.test_a.TestA" name="t1"/><testcase classname="tests.test_b.TestB" name="t2"/>
        <testcase classname="tests.test_a.TestA" name="t3"/><testcase classname="tests.test_a.TestA" name="t4"/>
      </testsuite>)x",
                                        sources.path().string());
    // All three TestA cases share one suite, with no second "test_a.TestA (02)". The part of the
    // classname that is a folder becomes a level, and the file and class stay together as
    // "test_a.TestA".
    EXPECT_EQ(vxtest::caseList(*pytest.suite), (Cases{"tests/test_a.TestA/t1 passed", "tests/test_a.TestA/t3 passed",
                                                      "tests/test_a.TestA/t4 passed", "tests/test_b.TestB/t2 passed"}));
    EXPECT_EQ(vxtest::suiteAt(*pytest.suite, {"tests", "test_b.TestB"})->source_file,
              (sources.path() / "tests/test_b.py").string());
    // The second case makes the file PHPUnit's, whose lookups see no Python file.
    auto switched = vxtest::readJUnitText(R"x(<testsuite name="s">
        <testcase classname="Foo" name="a"/><testcase classname="Foo" class="Foo" name="b"/>
      </testsuite>)x",
                                          sources.path().string());
    EXPECT_EQ(switched.producer, "phpunit");
    // The first case stays where it was put, below py, although its class is the same. The second
    // is looked up anew under PHPUnit's rules, finds nothing and lands at the top.
    EXPECT_EQ(vxtest::caseList(*switched.suite), (Cases{"py/Foo/a passed", "Foo/b passed"}));
}

// A file that is not below the source root has no path relative to it, so the suite stays at the
// top instead of growing levels such as "elsewhere/x".
TEST(JUnitProducers, SuiteFileOutsideTheSourceRootMakesNoFolders) {
    vxtest::TempDir sources;
    auto read = vxtest::readJUnitText(R"x(<testsuite name="s" file="/elsewhere/x/s.php"><testcase name="t"/></testsuite>)x",
                                      sources.path().string());
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"s/t passed"}));
}

TEST(JUnitSuites, NamesIdsAndEmptySuites) {
    auto read = vxtest::readJUnitText(R"x(<testsuites>
        <testsuite name="" id="3"><testcase name="a"/></testsuite>
        <testsuite name="dup"><testcase name="a"/></testsuite>
        <testsuite name="dup"><testcase name="a"/></testsuite>
        <testsuite name="empty"/>
      </testsuites>)x");
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"~nameless~/a passed", "dup/a passed", "dup (02)/a passed"}));
    EXPECT_EQ(read.suite->suites.count("empty"), 0u);
}

TEST(JUnitSuites, AttributesAndProperties) {
    // Two lengths around the limit for property values: 300 characters must be cut, 255 must come
    // through unchanged.
    const std::string longValue(300, 'v');
    const std::string exact(255, 'e');
    auto read = vxtest::readJUnitText(R"x(<testsuites timestamp="2024-05-01T10:00:00">
      <testsuite name="s" id="7" time="-3" description="about s">
        <properties>
          <property name="hostname" value="build-7"/>
          <property name="long" value=")x" + longValue + R"x("/>
          <property name="exact" value=")x" + exact + R"x("/>
          <property name="tag" value="one"/><property name="tag" value="two"/>
        </properties>
        <testcase name="a" classname="s" time="0.25"/>
        <testcase name="minus zero" classname="s" time="-0"/>
        <system-out>out text</system-out><system-err>  </system-err>
      </testsuite></testsuites>)x");
    const Suite& suite = *vxtest::suiteAt(*read.suite, {"s"});
    EXPECT_EQ(suite.type, SuiteType::automatic);
    EXPECT_EQ(suite.description, "about s");
    // The runner comes from a property called "hostname" here;
    // ContextGoesWithTheCasesToTheirClassSuites covers the attribute of that name.
    EXPECT_EQ(suite.runner, "build-7");
    // The suite has no timestamp of its own and takes the one of the enclosing testsuites element.
    // Its case below takes it in turn.
    EXPECT_EQ(suite.start_time, "2024-05-01T10:00:00");
    // A negative time, here "-3", is raised to 0.
    EXPECT_EQ(suite.duration, 0);
    const Case& testCase = *suite.cases.first("a");
    // Times are seconds in the XML and milliseconds in the result: 0.25 becomes 250.
    EXPECT_EQ(testCase.duration, 250);
    EXPECT_EQ(testCase.start_time, "2024-05-01T10:00:00");
    // "-0" is no duration below zero: the larger of 0 and the value is a plain 0.
    EXPECT_FALSE(std::signbit(suite.cases.first("minus zero")->duration));

    const Annotation& context = *suite.annotations.first("Context");
    // The id attribute is added to the suite's name in braces.
    EXPECT_EQ(context.description, "s {7}");
    // 300 characters become the first 256 and three dots, 259 in all.
    EXPECT_EQ(context.comments.first("long")->description, longValue.substr(0, 256) + "...");
    EXPECT_EQ(context.comments.first("exact")->description, exact);
    // Properties may repeat a name, and both values are kept instead of the last replacing the
    // first.
    EXPECT_EQ(context.comments.find("tag")->second.size(), 2u);
    // The output is stored compressed, each stream under a heading with its name. The system-err
    // element holds just blanks and so gets no heading.
    EXPECT_EQ(vxtest::gunzip(context.gzipContent()), "~~~~~ system-out ~~~~~\nout text\n");
}

// Property values are cut by characters: 256 or more become their first 256 and "...".
TEST(JUnitSuites, LongPropertyIsNeverCutInsideACharacter) {
    // Two bytes in UTF-8. After 255 letters it is the 256th character but covers bytes 256 and
    // 257, so a cut at 256 bytes would split it.
    const std::string e_acute = "\xC3\xA9";
    // The euro sign takes three bytes, so 100 of them are already 300 bytes. Counting bytes
    // instead of characters would cut that value, which has to stay whole.
    std::string euros100, euros255, euros256;
    for (int i = 0; i < 256; ++i) {
        if (i < 100) euros100 += "\xE2\x82\xAC";
        if (i < 255) euros255 += "\xE2\x82\xAC";
        euros256 += "\xE2\x82\xAC";
    }
    // The border lies between 255 and 256 characters: 255 euro signs stay as they are, while
    // exactly 256 get the dots although no character is lost.
    const struct {
        std::string value;
        std::string expected;
    } cases[] = {
        {std::string(255, 'a') + e_acute + "tail", std::string(255, 'a') + e_acute + "..."},
        {euros100, euros100},
        {euros255, euros255},
        {euros256, euros256 + "..."},
        {euros256 + e_acute, euros256 + "..."},
    };
    for (const auto& c : cases) {
        auto read = vxtest::readJUnitText("<testsuite name=\"s\"><properties><property name=\"p\" value=\"" + c.value +
                                          "\"/></properties><testcase name=\"t\"/></testsuite>");
        const Annotation& context = *vxtest::suiteAt(*read.suite, {"s"})->annotations.first("Context");
        // The size in bytes names the failing row, as it differs in each: 261, 300, 765, 768 and
        // 770.
        EXPECT_EQ(context.comments.first("p")->description, c.expected) << c.value.size();
    }
}

// The cases move to suites named after their classes, and each of these needs the host, properties
// and output of the suite they left. The system-out element follows the cases, so it must also
// reach class suites that already have theirs.
TEST(JUnitSuites, ContextGoesWithTheCasesToTheirClassSuites) {
    auto read = vxtest::readJUnitText(R"x(<testsuite name="pytest" hostname="ci-3">
        <properties><property name="python" value="3.11"/></properties>
        <testcase classname="mod_a" name="t1"/><testcase classname="mod_b" name="t2"/><testcase classname="mod_a" name="t3"/>
        <system-out>shared</system-out>
      </testsuite>)x");
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"mod_a/t1 passed", "mod_a/t3 passed", "mod_b/t2 passed"}));
    for (const char* name : {"mod_a", "mod_b"}) {
        const Suite& classSuite = *vxtest::suiteAt(*read.suite, {name});
        EXPECT_EQ(classSuite.runner, "ci-3");
        // mod_a receives cases twice, before and after mod_b, and must still carry a single
        // "Context".
        ASSERT_EQ(classSuite.annotations.find("Context")->second.size(), 1u) << name;
        const Annotation& context = *classSuite.annotations.first("Context");
        EXPECT_EQ(context.description, "pytest");
        EXPECT_EQ(context.comments.first("python")->description, "3.11");
        EXPECT_EQ(vxtest::gunzip(context.gzipContent()), "~~~~~ system-out ~~~~~\nshared\n");
    }
}

// Mocha writes the file on an empty "Root Suite" and the cases in the suite after it. The file is
// handed on to that next suite, and "Root Suite" itself leaves nothing in the result.
TEST(JUnitSuites, MochaFileIsHandedOnAndNeverKept) {
    const char* xml = R"x(<testsuites name="Mocha Tests">
        <testsuite name="Root Suite" file="test/cart.spec.js"/>
        <testsuite name="Cart"><testcase name="Cart adds" classname="adds"/></testsuite>
      </testsuites>)x";
    auto read = vxtest::readJUnitText(xml);
    EXPECT_EQ(vxtest::caseList(*read.suite), (Cases{"Cart/adds passed"}));
    EXPECT_EQ(vxtest::suiteAt(*read.suite, {"Cart"})->source_file, "test/cart.spec.js");
    // The key "__VX_file" is for the handing on alone and must not show up in the data of the
    // finished suite.
    EXPECT_EQ(read.suite->custom_data.count("__VX_file"), 0u);
    // A lone root suite that holds nothing leaves nothing behind either.
    auto lone = vxtest::readJUnitText(R"x(<testsuite name="Mocha Tests" file="test/a.spec.js"/>)x");
    EXPECT_TRUE(lone.suite->custom_data.empty());
    EXPECT_TRUE(lone.suite->children.empty());
}

// Without a classname the suite's name or a leading "test: " is cut from the case name. A name
// that is nothing but the suite's gives "~", which differs from an empty name, "~nameless~".
TEST(JUnitCases, NamesWithoutClass) {
    auto read = vxtest::readJUnitText(R"x(<testsuite name="calc">
        <testcase name="calc adds"/><testcase name="test: subtracts"/><testcase name="calc"/><testcase name=""/>
      </testsuite>)x");
    EXPECT_EQ(vxtest::caseList(*read.suite),
              (Cases{"calc/adds passed", "calc/subtracts passed", "calc/~ passed", "calc/~nameless~ passed"}));
}

TEST(JUnitCases, OutcomesAndAttributes) {
    auto read = vxtest::readJUnitText(R"x(<testsuite name="outcomes">
        <testcase name="three" time="abc">
          <failure message="one"/><failure message="two"/><error message="three"/>
        </testcase>
        <testcase name="failed then skipped"><failure message="x"/><skipped message="later"/></testcase>
        <testcase name="warned"><warning message="careful"/></testcase>
        <testcase name="not run" status="notrun"><failure message="x"/></testcase>
        <testcase name="suppressed" result="suppressed"/>
        <testcase name="disabled" status="disabled"/>
        <testcase name="attributes" owner="team" status="run" line="3" __VX_origin="/etc/passwd"/>
        <testcase name="properties"><properties>
          <property name="description" value="from a property"/><property name="ticket">  VX-1  </property>
          <property name="__VX_invalid" value="x"/></properties></testcase>
      </testsuite>)x");
    const Suite& suite = *vxtest::suiteAt(*read.suite, {"outcomes"});
    // With several outcomes in one case an error outranks failures, but a skipped element or a
    // "notrun" status outranks a failure. A warning counts as failed.
    EXPECT_EQ(vxtest::caseList(*read.suite),
              (Cases{"outcomes/three errored", "outcomes/failed then skipped not_applicable", "outcomes/warned failed",
                     "outcomes/not run not_applicable", "outcomes/suppressed not_applicable",
                     "outcomes/disabled not_applicable", "outcomes/attributes passed", "outcomes/properties passed"}));
    const Case& three = *suite.cases.first("three");
    // "abc" is not a number, yet the duration still counts as fixed because the time attribute is
    // there.
    EXPECT_TRUE(three.duration_fixed);
    // Messages are numbered through the case across all kinds, so the error after two failures is
    // "03" and not "01".
    EXPECT_EQ(three.annotations.first("01. failure")->level, zol::reporter::AnnotationLevel::error);
    EXPECT_EQ(three.annotations.first("03. error")->level, zol::reporter::AnnotationLevel::fatal);
    EXPECT_EQ(three.annotations.first("03. error")->description, "Error: three");
    EXPECT_EQ(suite.cases.first("warned")->annotations.first("01. warning")->description, "Assertion: careful");
    const Case& attributes = *suite.cases.first("attributes");
    // The status, the line and the name starting with "__VX_" are all kept out of the custom data,
    // leaving just the owner.
    EXPECT_EQ(attributes.custom_data, (std::map<std::string, std::string>{{"owner", "team"}}));
    const Case& properties = *suite.cases.first("properties");
    // A property called "description" fills the case's description and does not appear as custom
    // data. The ticket shows that a value may also be given as element text, which is trimmed at
    // both ends.
    EXPECT_EQ(properties.description, "from a property");
    EXPECT_EQ(properties.custom_data, (std::map<std::string, std::string>{{"ticket", "VX-1"}}));
}

// Each attribute of a case the reader does not take itself is custom data under its name as
// written, with its own value, however many the case carries and wherever the status words sit.
TEST(JUnitCases, EveryOtherAttributeIsCustomDataWithItsOwnValue) {
    using Data = std::map<std::string, std::string>;
    std::string many;
    Data manyData;
    for (int i = 0; i < 500; ++i) {
        const std::string n = std::to_string(i);
        // Each value ends in a blank that the expected data lacks: blanks at the end of an
        // attribute are cut. The "z" row below shows that leading ones stay.
        many += " k" + n + "='v" + n + " '";
        manyData["k" + n] = "v" + n;
    }
    const struct {
        const char* name;
        std::string attributes;
        Data data;
        CaseStatus status;
    } cases[] = {
        {"many", many, manyData, CaseStatus::passed},
        {"status among others", " a='1' status='notrun' z='  2  '", {{"a", "1"}, {"z", "  2"}}, CaseStatus::not_applicable},
        {"result last", " owner='x' result='skipped'", {{"owner", "x"}}, CaseStatus::not_applicable},
        {"prefixed names apart", " p:owner='x' q:owner='y' owner='z'", {{"p:owner", "x"}, {"q:owner", "y"}, {"owner", "z"}},
         CaseStatus::passed},
        {"taken ones left out", " classname='s' file='f.c' line='3' time='1' assertions='2' owner='o'", {{"owner", "o"}},
         CaseStatus::passed},
    };
    for (const auto& c : cases) {
        // The prefixes p and q are declared on the suite so that the row with prefixed names is
        // well-formed; the other rows do not use them.
        auto read = vxtest::readJUnitText("<testsuite name='s' xmlns:p='urn:p' xmlns:q='urn:q'><testcase name='t'" +
                                          c.attributes + "/></testsuite>");
        const Case& testCase = *vxtest::suiteAt(*read.suite, {"s"})->cases.first("t");
        EXPECT_EQ(testCase.custom_data.view(), c.data) << c.name;
        EXPECT_EQ(testCase.status, c.status) << c.name;
    }
}

// Pytest reports expected failures and unexpected passes as skipped, so the type or message
// decides the "xfailed: " or "xpassed: " prefix. For an expected failure the element's text is
// preferred, and the message serves when there is none.
TEST(JUnitCases, SkippedDescriptions) {
    auto read = vxtest::readJUnitText(R"x(<testsuite name="s">
        <testcase name="xfail"><skipped type="pytest.xfail" message="reason"/></testcase>
        <testcase name="expected"><skipped message="expected test failure">  why &amp; how  </skipped></testcase>
        <testcase name="expected bare"><skipped message="expected test failure"/></testcase>
        <testcase name="xpass"><skipped message="xfail-marked test passes unexpectedly"/></testcase>
        <testcase name="collection"><skipped message="collection skipped">module text</skipped></testcase>
        <testcase name="plain"><skipped message="a &lt; b"/></testcase>
      </testsuite>)x");
    const Suite& suite = *vxtest::suiteAt(*read.suite, {"s"});
    // Markup characters stay escaped in descriptions: "&amp;" and "&lt;" appear just as the XML
    // has them, while blanks around the text are trimmed.
    const std::pair<const char*, const char*> expected[] = {
        {"xfail", "xfailed: reason"},
        {"expected", "xfailed: why &amp; how"},
        {"expected bare", "xfailed: expected test failure"},
        {"xpass", "xpassed: xfail-marked test passes unexpectedly"},
        {"collection", "module text"},
        {"plain", "a &lt; b"},
    };
    for (const auto& [name, description] : expected)
        EXPECT_EQ(suite.cases.first(name)->description, description) << name;
}

// The number after the slash in the case name selects the comment: "Check/3" with value 7 gives
// "value_param3". "Other/3" leads to the same key and adds nothing, so the first value stays.
TEST(JUnitCases, GoogleTestParametersAreNotedOnce) {
    auto read = vxtest::readJUnitText(R"x(<testsuites name="AllTests" disabled="0">
        <testsuite name="P/Values">
          <testcase name="Check/3" value_param="7" classname="P/Values"/>
          <testcase name="Other/3" value_param="8" classname="P/Values"/>
        </testsuite></testsuites>)x");
    const Annotation& context = *vxtest::suiteAt(*read.suite, {"P/Values"})->annotations.first("Context");
    // Checks that there is one entry before reading it; a second one would mean that the parameter
    // was noted per case instead of per number.
    ASSERT_EQ(context.comments.find("value_param3")->second.size(), 1u);
    EXPECT_EQ(context.comments.first("value_param3")->description, "7");
}

}  // namespace
