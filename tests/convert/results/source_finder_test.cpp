/*
 * Checks how a reported suite name is traced back to the source file that declares it, using small
 * source trees written to temporary folders. The SourceTree tests look names up through the finder
 * and compare the file and the matched name; the SourceFinder tests build their own trees for
 * prefix choice, walk order, unreadable entries and empty roots. The SourceLanguages tests go
 * below the walk and parse single files directly, and the last test covers resolving a relative
 * path against a base folder. The first lookup under a root fixes what later lookups there can
 * see, so a tree has to be complete before it is first searched.
 */
#include "convert/results/source_finder.h"
#include "convert/results/source_languages.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <string>

namespace fs = boost::filesystem;

namespace {

// One file per language, and the folders the walk must pass over.
class SourceTree : public testing::Test {
protected:
    // Runs anew for each test of the fixture, so a test may delete or add files without affecting
    // the others.
    void SetUp() override {
        tree.write("pom.xml", "<project/>");
        // The package line follows a comment and a blank line, so the namespace has to be picked
        // up from further down than the first line.
        tree.write("java/src/com/acme/FooTest.java",
                   "// header\n\npackage com.acme;\nimport org.junit.Test;\npublic class FooTest {\n"
                   "  public static class Inner {}\n}\n");
        tree.write("target/generated/com/acme/GeneratedTest.java", "package com.acme;\nclass GeneratedTest {}\n");
        // The two namespaces open on separate lines with their braces below them; the class counts
        // as A.B.C only if both are still in force when it is reached.
        tree.write("cs/Nested.cs", "namespace A\n{\n  namespace B\n  {\n    public sealed class C {}\n  }\n}\n");
        tree.write("php/FooTest.php", "<?php\nnamespace App\\Tests;\n\nclass FooTest extends TestCase {}\n");
        tree.write("ruby/cart_spec.rb",
                   "module Shop\n  describe Cart do\n  end\n  describe 'cart totals' do\n  end\nend\n");
        tree.write("js/cart.test.js", "const x = 1;\ndescribe('Cart', () => {\n  it('renders', () => {});\n});\n");
        // The upper-case extension has to be compared in lower case for this file to count as a
        // script at all.
        tree.write("js/Upper.JS", "describe.only(\"Shouting\", function () {});\n");
        tree.write("py/test_mod.py", "import os\n\nclass TestThing(object):\n    pass\n");
        // The spaces around the parenthesis and comma of TEST_F must not become part of the suite
        // name, and TEST_CASE gives its suite as a quoted string that itself holds a space.
        tree.write("cpp/widget_test.cc",
                   "#include <gtest/gtest.h>\nTEST(WidgetTest, Works) {}\nTEST_F ( FixtureTest , Runs ) {}\n"
                   "TEST_CASE(\"quoted suite\", \"[tag]\") {}\n");
        tree.write("features/login.feature", "Feature: Log in\n  Scenario: ok\n");
        tree.write("clj/core_test.clj", "(ns shop.core-test\n  (:require [clojure.test :refer :all]))\n");
        // Two files declare the same name, and the lookup must settle on a.py, the first in sorted
        // order.
        tree.write("dup/a.py", "class Twin: pass\n");
        tree.write("dup/b.py", "class Twin: pass\n");
        tree.write(".git/hooks/InGit.py", "class InGit: pass\n");
        tree.write("web/package.json", "{}");
        tree.write("web/node_modules/dep/index.js", "describe('Dependency', () => {});\n");
        // Extension and content would both qualify, so only the leading dot of the name sets this
        // file apart.
        tree.write(".eslintrc.js", "describe('Hidden', () => {});\n");
        tree.write("scripts/noext", "class NoExtension:\n");
        // Sorted first, so a walk that followed it would name every file through it.
        fs::create_directory_symlink(tree.path(), tree.path() / "a-loop");  // leads back to the root
        // The same test_mod.py can now be reached by several paths, yet TestThing must be reported
        // under py/, its plain folder.
        fs::create_directory_symlink(tree.path() / "py", tree.path() / "py-link");  // a second way in
        // "0-py" sorts before "py", so a walk that took links in name order would report
        // 0-py/test_mod.py.
        fs::create_directory_symlink(tree.path() / "py", tree.path() / "0-py");     // listed before its folder
        // A link to itself makes a status query fail with an error rather than say file or folder;
        // the walk has to get past it.
        fs::create_symlink(tree.path() / "self", tree.path() / "self");        // its status cannot be read
        outside.write("Outside.py", "class OutsideOnly: pass\n");
        // This link leaves the root, so OutsideOnly must stay unfound although a path below the
        // root leads to it.
        fs::create_directory_symlink(outside.path(), tree.path() / "elsewhere");
    }

    std::string root() const { return tree.path().string(); }

    // Joins the path relative to the tree and the matched name into one string, so that a single
    // comparison checks both. The relative path is computed from the text alone, without resolving
    // links, so an answer that came through a link shows the link's name.
    std::string find(const std::string& name, const std::string& producer) const {
        zol::SourceMatch match;
        if (!zol::findSuiteSource(match, name, root(), producer)) return "(none)";
        return fs::path(match.filePath).lexically_relative(tree.path()).string() + " as " + match.qualifiedName;
    }

    vxtest::TempDir tree;
    vxtest::TempDir outside;
};

// The matched name can be shorter than the one asked for: "Cart renders" reports Cart, because a
// space follows the declared name, while "Cartesian" finds nothing, because a letter does.
TEST_F(SourceTree, FindsEachLanguagesDeclarations) {
    struct Lookup {
        const char* name;
        const char* producer;
        const char* expected;
    };
    // A producer is given as a tool name, as a file extension such as ".cs", or as an empty
    // string, which leaves the languages unrestricted.
    const Lookup lookups[] = {
        {"com.acme.FooTest", "surefire", "java/src/com/acme/FooTest.java as com.acme.FooTest"},
        {"com.acme.FooTest$Inner", "surefire", "java/src/com/acme/FooTest.java as com.acme.FooTest$Inner"},
        {"com.acme.FooTestX", "surefire", "(none)"},
        {"A.B.C", ".cs", "cs/Nested.cs as A.B.C"},
        {"App\\Tests\\FooTest", "phpunit", "php/FooTest.php as App\\Tests\\FooTest"},
        {"Shop::Cart", "rspec", "ruby/cart_spec.rb as Shop::Cart"},
        {"Shop::cart totals", "rspec", "ruby/cart_spec.rb as Shop::cart totals"},
        {"Cart renders", "jest", "js/cart.test.js as Cart"},
        {"Cartesian", "jest", "(none)"},
        {"Shouting", "mocha", "js/Upper.JS as Shouting"},
        {"TestThing", "pytest", "py/test_mod.py as TestThing"},
        {"test_mod.TestThing", "pytest", "(none)"},
        {"WidgetTest", "gtest", "cpp/widget_test.cc as WidgetTest"},
        {"FixtureTest", ".cc", "cpp/widget_test.cc as FixtureTest"},
        {"quoted suite", "", "cpp/widget_test.cc as quoted suite"},
        {"Log in", ".feature", "features/login.feature as Log in"},
        {"shop.core-test", "surefire", "clj/core_test.clj as shop.core-test"},
        {"Twin", "pytest", "dup/a.py as Twin"},
        {"", "pytest", "(none)"},
        // A producer only sees its own languages.
        {"TestThing", "jest", "(none)"},
        {"WidgetTest", "pytest", "(none)"},
        // Passed over: build output beside pom.xml, installed packages, hidden files, version
        // control, files without extension, and folders that a link leads to outside the root.
        {"com.acme.GeneratedTest", "surefire", "(none)"},
        {"Dependency", "jest", "(none)"},
        {"Dependency", "", "(none)"},
        {"Hidden", "jest", "(none)"},
        {"InGit", "pytest", "(none)"},
        {"NoExtension", "pytest", "(none)"},
        {"OutsideOnly", "pytest", "(none)"},
    };
    for (const Lookup& lookup : lookups)
        EXPECT_EQ(find(lookup.name, lookup.producer), lookup.expected) << lookup.name << " / " << lookup.producer;
}

TEST_F(SourceTree, BuildOutputIsReadWithoutItsMarker) {
    // The marker has to go before the first lookup, since that lookup fixes the index for this
    // root. With pom.xml present, the same name is expected to give "(none)".
    fs::remove(tree.path() / "pom.xml");
    EXPECT_EQ(find("com.acme.GeneratedTest", "surefire"),
              "target/generated/com/acme/GeneratedTest.java as com.acme.GeneratedTest");
}

TEST_F(SourceTree, AnswersAgreeWhateverTheOrderOfLookups) {
    // The first lookup indexes the tree; a file that appears later is not seen under this root,
    // and earlier answers do not change.
    EXPECT_EQ(find("Cart renders", "jest"), "js/cart.test.js as Cart");
    // The new file would win if it were seen: it declares the full name instead of a prefix, and
    // its name sorts before cart.test.js because a space comes before a dot.
    tree.write("js/cart renders.test.js", "describe('Cart renders', () => {});\n");
    EXPECT_EQ(find("Cart renders", "jest"), "js/cart.test.js as Cart");
    EXPECT_EQ(find("Twin", "pytest"), "dup/a.py as Twin");
    EXPECT_EQ(find("Twin", "pytest"), "dup/a.py as Twin");
}

TEST_F(SourceTree, SearchBelowOneFolderFindsExactNamesThere) {
    zol::SourceMatch match;
    EXPECT_TRUE(zol::scanSourcesForSuite(match, "Twin", (tree.path() / "dup").string(), {".py"}, root()));
    EXPECT_EQ(match.filePath, (tree.path() / "dup/a.py").string());
    // TestThing is declared under py/, so a search limited to dup/ must not return it even though
    // the root is passed as well.
    EXPECT_FALSE(zol::scanSourcesForSuite(match, "TestThing", (tree.path() / "dup").string(), {".py"}, root()));
    // js/cart.test.js declares Cart, which is enough for findSuiteSource at the root, but a search
    // below one folder takes no prefix.
    EXPECT_FALSE(zol::scanSourcesForSuite(match, "Cart renders", (tree.path() / "js").string(), {".js"}, root()));
}

TEST_F(SourceTree, FileVariantStoresOnlyThePath) {
    // A recognisable value shows that a failed lookup leaves the caller's string untouched.
    std::string file = "unchanged";
    EXPECT_FALSE(zol::findSuiteSourceFile(file, "Missing", root(), "pytest"));
    EXPECT_EQ(file, "unchanged");
    EXPECT_TRUE(zol::findSuiteSourceFile(file, "TestThing", root(), "pytest"));
    EXPECT_EQ(file, (tree.path() / "py/test_mod.py").string());
    // An empty root and a root that does not exist both answer false instead of throwing.
    EXPECT_FALSE(zol::findSuiteSourceFile(file, "TestThing", "", "pytest"));
    EXPECT_FALSE(zol::findSuiteSourceFile(file, "TestThing", (tree.path() / "no-such").string(), "pytest"));
}

// A suite name that no file declares is found by the longest declared name that begins it and
// is followed by no letter, however many declared names sort in between.
TEST(SourceFinder, PrefixLookupTakesTheLongestDeclaredPrefixThatQualifies) {
    vxtest::TempDir tree;
    std::string script;
    // Names that are no prefix of a lookup are mixed in on purpose of the sort order: for "Nav
    // bar-x" the nearest declared name before it is "Nav bar!", which does not begin it, so the
    // search has to go further back to "Nav bar".
    for (const char* name : {"Na", "Nav", "Nav bar", "Nav bar x", "Nav bar!", "Nav barista", "Nav-", "Navigation", "Zed"})
        script += "describe('" + std::string(name) + "', () => {});\n";
    // These 300 names sort between "Nav bar" and "Nav bar x". For "Nav bar xylophone" the
    // candidate "Nav bar x" fails because "y" follows it, and the search must then get back past
    // all of them to "Nav bar".
    for (int i = 0; i < 300; ++i) script += "describe('Nav bar q" + std::to_string(i) + "', () => {});\n";
    tree.write("js/nav.test.js", script);
    // Only a letter after the prefix disqualifies it; a digit does not. "Nav bar q700" therefore
    // gives "Nav bar q70", followed by "0", whereas "Nav bar q7x" falls back to "Nav bar".
    // "Navigations" gives nothing: "Navigation" is followed by "s", "Nav" by "i" and "Na" by "v".
    const struct {
        const char* name;
        const char* expected;
    } lookups[] = {
        {"Nav bar x y", "Nav bar x"},
        {"Nav bar xylophone", "Nav bar"},
        {"Nav bar-x", "Nav bar"},
        {"Nav barista shop", "Nav barista"},
        {"Nav barometer", "Nav"},
        {"Nav.x", "Nav"},
        {"Nav bar q7 more", "Nav bar q7"},
        {"Nav bar q7x", "Nav bar"},
        {"Nav bar q700", "Nav bar q70"},
        {"Navigations", "(none)"},
        {"Nav", "Nav"},
        {"N", "(none)"},
        {"Zee", "(none)"},
        {"Zed 1", "Zed"},
        {"A", "(none)"},
    };
    for (const auto& lookup : lookups) {
        zol::SourceMatch match;
        const bool found = zol::findSuiteSource(match, lookup.name, tree.path().string(), "jest");
        EXPECT_EQ(found ? match.qualifiedName : "(none)", lookup.expected) << lookup.name;
    }
}

// A name declared by several files is found in the first of them in walk order that the lookup
// may use, whichever files earlier lookups had read first.
TEST(SourceFinder, FirstDeclaringFileInWalkOrderWins) {
    vxtest::TempDir tree;
    tree.write("0/package.json", "{}");
    // A lookup that admits scripts passes over this folder as a whole. With an empty producer,
    // folder "0" gives "(none)" although z.py beside this file declares Twin; with pytest, which
    // admits no scripts, z.py is found.
    tree.write("0/node_modules/dep/z.js", "describe('Twin', () => {});\n");
    tree.write("0/node_modules/dep/z.py", "class Twin: pass\n");
    tree.write("a/one.py", "class Twin: pass\n");
    tree.write("b/two.js", "describe('Twin', () => {});\n");
    tree.write("c/three.py", "class Twin: pass\n");
    // The name is declared twice in one file, which must still count as one ordinary hit for that
    // file.
    tree.write("c/d/four.js", "describe('Twin', () => {});\ndescribe('Twin', () => {});\n");
    tree.write("e/five.py", "class Twin: pass\n");
    tree.write("f/Twin.java", "class Twin {}\n");
    // Reached only through a link, which is walked after every plain folder.
    tree.write(".git/kept/Held.py", "class Twin: pass\nclass Held: pass\n");
    // The target is relative to the link's own folder, c, and so leads to .git/kept inside the
    // root. That is what makes it usable, while a link out of the root is not followed. "0-link"
    // sorts first in c, but its files rank after those of plain folders.
    fs::create_directory_symlink("../.git/kept", tree.path() / "c/0-link");
    const std::string root = tree.path().string();
    // Each row can run after others have already caused files to be read, so an answer that
    // depended on reading order instead of walk order would show up here.
    const struct {
        const char* name;
        const char* producer;
        const char* folder;  // below the root; empty for the whole root
        const char* expected;
    } lookups[] = {
        // Scripts are read first, so the Python files come later in reading order.
        {"Twin", "jest", "", "b/two.js"},
        {"Twin", "", "", "a/one.py"},
        {"Twin", "pytest", "", "0/node_modules/dep/z.py"},  // installed packages hide only scripts
        {"Twin", "surefire", "", "f/Twin.java"},
        {"Twin renders", "", "", "b/two.js"},  // a prefix qualifies for scripts only
        {"Twin$Inner", "", "", "b/two.js"},    // and for Java before "$"
        {"Twin$Inner", "surefire", "", "f/Twin.java"},
        {"Twin", "", "c", "c/d/four.js"},  // names in sorted order: "d" before "three.py", links last
        {"Twin", "pytest", "c", "c/three.py"},
        {"Twin", "", "c/d", "c/d/four.js"},
        {"Twin", "jest", "c", "c/d/four.js"},
        {"Twin", "", "e", "e/five.py"},
        {"Twin", "jest", "e", "(none)"},
        {"Twin", "pytest", "b", "(none)"},
        {"Twin", "", "0", "(none)"},
        {"Twin", "pytest", "0", "0/node_modules/dep/z.py"},
        {"Twin", "", "missing", "(none)"},
        {"Held", "pytest", "", "c/0-link/Held.py"},
        {"Held", "", "c", "c/0-link/Held.py"},
        {"Held", "", "c/0-link", "c/0-link/Held.py"},
        {"Twin", "", "c/0-link", "c/0-link/Held.py"},
        {"Held", "", "c/d", "(none)"},
    };
    for (const auto& lookup : lookups) {
        zol::SourceMatch match;
        // With an empty folder the search covers the root itself, and there prefixes qualify:
        // "Twin renders" finds b/two.js. The rows that name a folder ask for exact names.
        const std::string folder = *lookup.folder ? root + "/" + lookup.folder : root;
        // An empty producer yields an empty extension set, which admits all languages rather than
        // none.
        const bool found = zol::scanSourcesForSuite(match, lookup.name, folder,
                                                    zol::allowedSourceExtensions(lookup.producer), root);
        EXPECT_EQ(found ? fs::path(match.filePath).lexically_relative(tree.path()).string() : "(none)", lookup.expected)
            << lookup.name << " / " << lookup.producer << " / " << lookup.folder;
    }
}

TEST(SourceFinder, PassesOverFoldersItCannotRead) {
    vxtest::TempDir tree;
    tree.write("locked/Locked.py", "class LockedAway: pass\n");
    tree.write("open/Open.py", "class InTheOpen: pass\n");
    // Without any permission bits the folder can be neither listed nor entered by an ordinary
    // user.
    fs::permissions(tree.path() / "locked", fs::perms::no_perms);
    const std::string root = tree.path().string();
    // Permission bits do not hold back a privileged user, so the lookups have to run without those
    // rights for the locked folder to matter.
    vxtest::runUnprivileged(tree.path(), [&] {
        boost::system::error_code denied;
        // The overload with an error code records the refusal instead of throwing, which lets the
        // next line test that the folder really is closed.
        fs::directory_iterator listing(root + "/locked", denied);
        // A failed ASSERT returns from the lambda only, not from the test body.
        ASSERT_TRUE(denied) << "the locked folder can be listed, so nothing would be tested";
        std::string file;
        EXPECT_FALSE(zol::findSuiteSourceFile(file, "LockedAway", root, "pytest"));
        EXPECT_TRUE(zol::findSuiteSourceFile(file, "InTheOpen", root, "pytest"));
        EXPECT_EQ(file, root + "/open/Open.py");
    });
    // Gives the owner access again, without which the folder's contents could not be listed or
    // removed.
    fs::permissions(tree.path() / "locked", fs::perms::owner_all);
}

TEST(SourceFinder, UnreadableFileDeclaresNothing) {
    vxtest::TempDir tree;
    tree.write("a/Unreadable.py", "class Unreadable: pass\n");
    tree.write("b/Readable.py", "class Readable: pass\n");
    // Here the folder stays listable and only opening the file fails. Removing a file needs rights
    // on its folder, not on the file, so nothing has to be restored afterwards.
    fs::permissions(tree.path() / "a/Unreadable.py", fs::perms::no_perms);
    const std::string root = tree.path().string();
    vxtest::runUnprivileged(tree.path(), [&] {
        std::string file;
        EXPECT_FALSE(zol::findSuiteSourceFile(file, "Unreadable", root, "pytest"));
        EXPECT_TRUE(zol::findSuiteSourceFile(file, "Readable", root, "pytest"));
    });
}

// Finding no sources is a result that is kept like any other: the file added after the first
// lookup stays unseen, and the tree is not walked again just because its index is empty.
TEST(SourceFinder, EmptyTreeIsAnsweredFromItsIndex) {
    vxtest::TempDir tree;
    std::string file;
    EXPECT_FALSE(zol::findSuiteSourceFile(file, "Anything", tree.path().string(), "pytest"));
    tree.write("Late.py", "class Anything: pass\n");
    EXPECT_FALSE(zol::findSuiteSourceFile(file, "Anything", tree.path().string(), "pytest"));
}

TEST(SourceLanguages, ProducersAllowTheirLanguages) {
    EXPECT_EQ(zol::allowedSourceExtensions("surefire").count(".kt"), 1u);
    EXPECT_EQ(zol::allowedSourceExtensions("wdio").count(".coffee"), 1u);
    // An extension used as a producer stands for all extensions of its language, not just for
    // itself.
    EXPECT_EQ(zol::allowedSourceExtensions(".cc"), (std::set<std::string>{".cc", ".cpp", ".cxx"}));
    // An empty set means no restriction, which is how a gtest suite is still found in a .cc file.
    EXPECT_TRUE(zol::allowedSourceExtensions("gtest").empty());
    EXPECT_TRUE(zol::allowedSourceExtensions("").empty());
    EXPECT_EQ(zol::lowerExtension("x.JS"), ".js");
    // A name without a dot has no extension and gives an empty string.
    EXPECT_EQ(zol::lowerExtension("Makefile"), "");
}

TEST(SourceLanguages, ScalaNamespacesAccumulateJavaTakesTheFirst) {
    vxtest::TempDir tree;
    auto scala = tree.write("a.scala", "package outer\npackage inner\n\nclass Spec extends AnyFunSuite\n");
    auto java = tree.write("A.java", "package first;\npackage second;\nfinal class Spec {}\n");
    // The file is parsed directly with its language's rules, without a root, a walk or an index.
    // Both package lines apply here, giving outer.inner.Spec; in the Java file below, the second
    // one is ignored.
    EXPECT_EQ(zol::readSuiteDeclarations(scala.string(), *zol::sourceLanguageFor(".scala")),
              (std::vector<std::string>{"outer.inner.Spec"}));
    EXPECT_EQ(zol::readSuiteDeclarations(java.string(), *zol::sourceLanguageFor(".java")),
              (std::vector<std::string>{"first.Spec"}));
}

// Editors on Windows begin a source file with a byte-order mark; the first line's declaration counts.
TEST(SourceLanguages, AByteOrderMarkIsNoPartOfTheFirstLine) {
    vxtest::TempDir tree;
    // The package sits on the very first line, so a mark left in place would cost the class its
    // "first." prefix. In the literal, the "p" ends the last hex escape; a letter from a to f
    // there would be read as part of it.
    auto java = tree.write("B.java", "\xEF\xBB\xBFpackage first;\nfinal class Spec {}\n");
    // Here the class declaration itself shares the first line with the mark.
    auto cs = tree.write("B.cs", "\xEF\xBB\xBFpublic class Spec\n{\n}\n");
    EXPECT_EQ(zol::readSuiteDeclarations(java.string(), *zol::sourceLanguageFor(".java")),
              (std::vector<std::string>{"first.Spec"}));
    EXPECT_EQ(zol::readSuiteDeclarations(cs.string(), *zol::sourceLanguageFor(".cs")),
              (std::vector<std::string>{"Spec"}));
}

TEST(SourceLanguages, ModuleForFormsNameTheirSecondArgumentFirst) {
    vxtest::TempDir tree;
    // The second argument of moduleFor is the title that names the suite. moduleForModel is called
    // with one argument only, so that one is used, and a skipped module still counts as declared.
    auto js = tree.write("t.js",
                         "moduleFor('route:index', 'Unit | Route | index', {});\nmoduleForModel('user');\n"
                         "QUnit.module.skip('Skipped module');\n");
    // The names come back in the order in which the file declares them.
    EXPECT_EQ(zol::readSuiteDeclarations(js.string(), *zol::sourceLanguageFor(".js")),
              (std::vector<std::string>{"Unit | Route | index", "user", "Skipped module"}));
}

TEST(ResolveAgainstAncestors, StaysBelowTheBase) {
    vxtest::TempDir tree;
    tree.write("w/a/b/tests/t.py", "");
    tree.write("w/a/b/only.py", "");
    tree.write("w/tests/above.py", "");
    // Files exist at this base and also above it, in w/tests, so a lookup that climbs too far has
    // something wrong to find.
    const fs::path base = tree.path() / "w/a/b";
    struct Case {
        const char* file;
        const char* expected;  // below the base, or "" when not found
    };
    // "b/tests/t.py" does not exist below the base, but joined to the parent w/a it gives
    // w/a/b/tests/t.py, which does lie there. "tests/above.py" joined to w also names an existing
    // file, w/tests/above.py, but that is outside the base and must be refused.
    const Case cases[] = {
        {"tests/t.py", "tests/t.py"},
        {"b/tests/t.py", "tests/t.py"},      // the file's first folder repeats the base's last
        {"a/b/tests/t.py", "tests/t.py"},
        {"./tests/../only.py", "only.py"},
        {"tests/above.py", ""},              // exists only above the base: never reached
        {"../../tests/above.py", ""},
        {"missing.py", ""},
    };
    for (const Case& c : cases) {
        std::string file = c.file;
        const bool found = zol::resolveAgainstAncestors(base.string(), file);
        // An expected string that starts with its terminator is empty and stands for "not found".
        EXPECT_EQ(found, *c.expected != 0) << c.file;
        // The path is rewritten in place on success, with the dot segments resolved, and left
        // exactly as given on failure.
        EXPECT_EQ(file, found ? (base / c.expected).string() : std::string(c.file)) << c.file;
    }
    // An absolute path is accepted unchanged, even though no such file exists.
    std::string absolute = "/no/such/file.py";
    EXPECT_TRUE(zol::resolveAgainstAncestors(base.string(), absolute));
    EXPECT_EQ(absolute, "/no/such/file.py");
    std::string empty;
    EXPECT_FALSE(zol::resolveAgainstAncestors(base.string(), empty));
    // An empty base gives no folder to resolve against, so even the name of a file that exists
    // below the real base is refused.
    std::string file = "only.py";
    EXPECT_FALSE(zol::resolveAgainstAncestors("", file));
}

}  // namespace
