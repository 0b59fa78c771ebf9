// The named containers of the report model: case-insensitive keys, numbered clashes,
// unnamed objects, removal and the owner's list of children.
#include "report/suite.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zol::reporter;

namespace {

std::vector<std::string> childNames(const ReportObject& owner)
{
    std::vector<std::string> names;
    for (const ReportObject* child : owner.children)
        names.push_back(child->name);
    return names;
}

std::vector<std::string> keys(const ReportObjects<Suite, false>& suites)
{
    std::vector<std::string> result;
    for (const auto& [key, list] : suites)
        result.push_back(zol::fromIstring(key));
    return result;
}

struct AddCase {
    const char* title;
    std::vector<std::string> present;  // added first, without reuse
    std::string name;                  // then added without reuse
    std::string expected;
};

void PrintTo(const AddCase& c, std::ostream* out) { *out << c.title; }

class SuiteNameClash : public ::testing::TestWithParam<AddCase> {};

TEST_P(SuiteNameClash, GetsTheFirstFreeNumberedName)
{
    Suite root("root");
    for (const std::string& name : GetParam().present)
        root.suites.add(name);
    Suite* added = root.suites.add(GetParam().name);
    EXPECT_EQ(added->name, GetParam().expected);
    EXPECT_EQ(root.suites.first(GetParam().expected), added);
    EXPECT_EQ(added->parent, &root);
    EXPECT_EQ(root.children.back(), added);
}

std::vector<AddCase> clashCases()
{
    std::vector<AddCase> cases = {
        {"NoClash", {"Other"}, "Results", "Results"},
        {"SecondGets02", {"Results"}, "Results", "Results (02)"},
        {"CaseInsensitiveClashKeepsCallersSpelling", {"Results", "results (02)"}, "RESULTS", "RESULTS (03)"},
        {"KeyBetweenDoesNotConfuse", {"Results", "Results (02)", "Results !"}, "results", "results (03)"},
        {"LowestFreeNumberIsTaken", {"A", "A (03)"}, "A", "A (02)"},
        {"NumberedNameItselfClashes", {"A (02)"}, "A (02)", "A (02) (02)"},
    };
    AddCase hundred{"AfterNinetyNineComes100", {"A"}, "A", "A (100)"};
    for (int n = 2; n <= 99; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "A (%02d)", n);
        hundred.present.push_back(text);
    }
    cases.push_back(hundred);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, SuiteNameClash, ::testing::ValuesIn(clashCases()),
                         vxtest::PrintedName());

TEST(ReportObjects, ThreeSpellingsOfOneNameAreNumberedInOrder)
{
    Suite root("root");
    EXPECT_EQ(root.suites.add("Results")->name, "Results");
    EXPECT_EQ(root.suites.add("results")->name, "results (02)");
    EXPECT_EQ(root.suites.add("RESULTS")->name, "RESULTS (03)");
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"Results", "results (02)", "RESULTS (03)"}));
}

TEST(ReportObjects, ReuseReturnsTheExistingObject)
{
    Suite root("root");
    Suite* first = root.suites.add("Results", true);
    EXPECT_EQ(root.suites.add("RESULTS", true), first);
    EXPECT_EQ(root.suites.objectCount(), 1u);
    EXPECT_EQ(root.children.size(), 1u);
    EXPECT_EQ(first->name, "Results");
}

TEST(ReportObjects, NamesEndAtTheFirstZeroByte)
{
    Suite root("root");
    Suite* a = root.suites.add(std::string("abc\0def", 7));
    EXPECT_EQ(a->name, "abc");
    EXPECT_EQ(root.suites.first(std::string("ABC\0x", 5)), a);
}

TEST(ReportObjects, DuplicatesKeepAllUnderOneKeyInOrder)
{
    Suite root("root");
    Annotation* a = root.annotations.add("Log");
    Annotation* b = root.annotations.add("log");
    Annotation* c = root.annotations.add("LOG");
    const auto* entry = root.annotations.find("log");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->second, (Annotation::Container::List{a, b, c}));
    EXPECT_EQ(b->name, "log");
    EXPECT_EQ(root.annotations.count("LOG"), 1u);
    EXPECT_EQ(root.annotations.add("LoG", true), a);
}

TEST(ReportObjects, UnnamedObjectsAreNumberedPerClassAndRestartAfterRemoval)
{
    Suite root("root");
    EXPECT_EQ(root.suites.add("")->name, "Suite_1");
    EXPECT_EQ(root.suites.add("")->name, "Suite_2");
    Suite* third = root.suites.add("");
    EXPECT_EQ(third->name, "Suite_3");
    EXPECT_EQ(root.suites.find("Suite_1"), nullptr);
    EXPECT_EQ(root.suites.add("", true)->name, "Suite_1");
    EXPECT_EQ(root.cases.add("")->name, "Case_1");
    EXPECT_EQ(root.annotations.add("")->name, "Annotation_1");
    EXPECT_EQ(root.annotations.add("")->comments.add("")->name, "Comment_1");

    root.suites.remove("");
    EXPECT_EQ(root.suites.count(""), 0u);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"Case_1", "Annotation_1", "Annotation_2"}));
    EXPECT_EQ(root.suites.add("")->name, "Suite_1");
}

TEST(ReportObjects, RemoveDeletesTheEntryAndKeepsOtherChildrenInOrder)
{
    Suite root("root");
    root.annotations.add("first");
    root.annotations.add("Log");
    root.cases.add("case");
    root.annotations.add("log");
    root.suites.add("last");
    root.annotations.remove("missing");
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"first", "Log", "case", "log", "last"}));
    root.annotations.remove("LOG");
    EXPECT_EQ(root.annotations.find("log"), nullptr);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"first", "case", "last"}));
}

TEST(ReportObjects, RemoveObjectDeletesOnlyThatObject)
{
    Suite root("root");
    Annotation* a = root.annotations.add("Log");
    Annotation* b = root.annotations.add("Log");
    Annotation* c = root.annotations.add("Log");
    b->description = "doomed";
    EXPECT_TRUE(root.annotations.removeObject(b));
    const auto* entry = root.annotations.find("Log");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->second, (Annotation::Container::List{a, c}));
    EXPECT_EQ(root.children, (std::vector<ReportObject*>{a, c}));

    Suite other("other");
    Annotation* foreign = other.annotations.add("Log");
    EXPECT_FALSE(root.annotations.removeObject(foreign));
    EXPECT_EQ(other.annotations.objectCount(), 1u);

    EXPECT_TRUE(root.annotations.removeObject(a));
    EXPECT_TRUE(root.annotations.removeObject(c));
    EXPECT_TRUE(root.annotations.empty());
    EXPECT_TRUE(root.children.empty());
}

TEST(ReportObjects, RemoveObjectsDeletesExactlyThoseInOnePass)
{
    Suite root("root");
    std::vector<Annotation*> doomed;
    std::vector<ReportObject*> kept;
    for (int i = 0; i < 10; ++i) {
        Annotation* a = root.annotations.add(i % 2 ? "odd" : "even");
        if (i % 3)
            kept.push_back(a);
        else
            doomed.push_back(a);
    }
    Suite other("other");
    doomed.push_back(other.annotations.add("odd"));
    doomed.push_back(doomed.front());  // listed twice, deleted once
    EXPECT_EQ(root.annotations.removeObjects(doomed), 4u);
    EXPECT_EQ(root.children, kept);
    EXPECT_EQ(root.annotations.objectCount(), 6u);
    EXPECT_EQ(other.annotations.objectCount(), 1u);
}

TEST(ReportObjects, RemoveObjectFindsRenamedAndUnnamedObjects)
{
    Suite root("root");
    Suite* unnamed = root.suites.add("");
    Suite* renamed = root.suites.add("old");
    renamed->name = "new";
    EXPECT_TRUE(root.suites.removeObject(unnamed));
    EXPECT_TRUE(root.suites.removeObject(renamed));
    EXPECT_TRUE(root.suites.empty());
}

TEST(ReportObjects, RemovedNumberIsFreeAgain)
{
    Suite root("root");
    root.suites.add("A");
    root.suites.add("A");
    root.suites.add("A");
    root.suites.remove("A (02)");
    EXPECT_EQ(root.suites.add("A")->name, "A (02)");
    EXPECT_EQ(root.suites.add("A")->name, "A (04)");
}

TEST(ReportObjects, KeysOrderFoldedBytesAsSignedValues)
{
    Suite root("root");
    root.suites.add("b");
    root.suites.add("A");
    root.suites.add("a");
    root.suites.add("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(keys(root.suites), (std::vector<std::string>{"\xC3\xA9t\xC3\xA9", "A", "a (02)", "b"}));
}

TEST(ReportObjects, ClearEmptiesContainerAndChildrenOfThatContainerOnly)
{
    Suite root("root");
    for (int i = 0; i < 1000; ++i) {
        root.cases.add("case");
        root.annotations.add("note");
    }
    root.suites.add("kept");
    root.cases.clear();
    EXPECT_TRUE(root.cases.empty());
    EXPECT_EQ(root.children.size(), 1001u);
    EXPECT_EQ(root.children.back()->name, "kept");
}

TEST(ReportObjects, ManyClashesOfOneNameStayDistinct)
{
    Suite root("root");
    for (int i = 0; i < 3000; ++i)
        root.cases.add("same");
    EXPECT_EQ(root.cases.size(), 3000u);
    EXPECT_NE(root.cases.first("same (3000)"), nullptr);
}

// A report object that counts itself while it lives, so a test sees which objects a deletion reached.
template <class T>
class Counted : public T {
public:
    Counted(std::string name, int& live) : T(std::move(name)), live_(live) { ++live_; }
    ~Counted() override { --live_; }

private:
    int& live_;
};

template <class T>
std::unique_ptr<T> counted(std::string name, int& live)
{
    return std::make_unique<Counted<T>>(std::move(name), live);
}

TEST(ReportObjects, DeletingASuiteDeletesItsSubtree)
{
    // Every object of the tree goes exactly once; the sanitizer build also reports a double delete.
    int live = 0;
    std::unique_ptr<Suite> root = counted<Suite>("root", live);
    Suite* folder = root->suites.adopt(counted<Suite>("folder", live));
    Case* c = folder->cases.adopt(counted<Case>("case", live));
    Annotation* note = c->annotations.adopt(counted<Annotation>("note", live));
    note->comments.adopt(counted<Comment>("label", live))->description = "text";
    folder->annotations.adopt(counted<Annotation>("note", live));
    ASSERT_EQ(live, 6);
    root.reset();
    EXPECT_EQ(live, 0);
}

TEST(ReportObjects, NameOrders)
{
    Suite root("root");
    Suite* folder = root.suites.add("zeta");  // no cases: a folder
    Suite* tests = root.suites.add("Alpha");
    tests->cases.add("c");
    Case* beta = root.cases.add("beta");
    Annotation* note = root.annotations.add("Aardvark");
    EXPECT_TRUE(compareNames(tests, beta));
    EXPECT_FALSE(compareNames(beta, tests));
    EXPECT_TRUE(compareNames(note, tests));
    EXPECT_TRUE(compareFoldersFirst(folder, note));
    EXPECT_FALSE(compareFoldersFirst(note, folder));
    EXPECT_TRUE(compareFoldersFirst(note, tests));
}

}  // namespace
