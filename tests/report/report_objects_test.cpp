// The named containers of the report model: case-insensitive keys, numbered clashes,
// unnamed objects, removal and the owner's list of children.
#include "report/suite.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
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

// One step on a container of suites: '+' adds `name` and expects `expected`; '-' removes by
// name; 'o' removes the first object of that name by itself; 'b' removes the first objects of
// the "|"-separated names in one batch; 'c' clears.
struct ClashStep {
    char op;
    std::string name;
    std::string expected;
};

struct ClashAfterRemovalCase {
    const char* title;
    std::vector<ClashStep> steps;
};

void PrintTo(const ClashAfterRemovalCase& c, std::ostream* out) { *out << c.title; }

class ClashAfterRemoval : public ::testing::TestWithParam<ClashAfterRemovalCase> {};

TEST_P(ClashAfterRemoval, GetsTheLowestFreeNumber)
{
    Suite root("root");
    for (const ClashStep& step : GetParam().steps) {
        SCOPED_TRACE(std::string(1, step.op) + " " + step.name);
        switch (step.op) {
        case '+': EXPECT_EQ(root.suites.add(step.name)->name, step.expected); break;
        case '-': root.suites.remove(step.name); break;
        case 'o': EXPECT_TRUE(root.suites.removeObject(root.suites.first(step.name))); break;
        case 'b': {
            std::vector<Suite*> batch;
            for (std::string_view rest = step.name; !rest.empty();) {
                const auto bar = std::min(rest.find('|'), rest.size());
                batch.push_back(root.suites.first(rest.substr(0, bar)));
                rest.remove_prefix(std::min(bar + 1, rest.size()));
            }
            EXPECT_EQ(root.suites.removeObjects(batch), batch.size());
            break;
        }
        case 'c': root.suites.clear(); break;
        }
    }
}

std::vector<ClashStep> addTimes(const std::string& name, int from, int to)
{
    std::vector<ClashStep> steps;
    for (int n = from; n <= to; ++n) {
        char numbered[64];
        std::snprintf(numbered, sizeof numbered, "%s (%02d)", name.c_str(), n);
        steps.push_back({'+', name, n == 1 ? name : numbered});
    }
    return steps;
}

std::vector<ClashAfterRemovalCase> clashAfterRemovalCases()
{
    std::vector<ClashAfterRemovalCase> cases = {
        {"EmptyNumberedSuiteDroppedAfterEach",
         {{'+', "S", "S"}, {'+', "S", "S (02)"}, {'o', "S (02)", ""}, {'+', "S", "S (02)"},
          {'+', "S", "S (03)"}, {'o', "S (03)", ""}, {'+', "S", "S (03)"}, {'+', "S", "S (04)"}}},
        {"FreedNumberBelowTheLastIsTakenFirst", addTimes("A", 1, 5)},
        {"TwoFreedNumbersAreTakenLowestFirst", addTimes("A", 1, 5)},
        {"FreedInOtherLetterCase", addTimes("A", 1, 3)},
        {"TheNameItselfFreed", addTimes("A", 1, 3)},
        {"NumberedNameOfANumberedName",
         {{'+', "A", "A"}, {'+', "A", "A (02)"}, {'+', "A (02)", "A (02) (02)"}, {'+', "A (02)", "A (02) (03)"},
          {'o', "A (02) (02)", ""}, {'+', "A", "A (03)"}, {'+', "A (02)", "A (02) (02)"},
          {'o', "A (02)", ""}, {'+', "A (02)", "A (02)"}, {'+', "A", "A (04)"}}},
        {"BatchFreesEveryNumber", addTimes("A", 1, 6)},
        {"ThreeDigitNumbers", addTimes("A", 1, 101)},
        {"ClearFreesAll", addTimes("A", 1, 3)},
    };
    auto append = [&](std::size_t at, std::vector<ClashStep> steps) {
        cases[at].steps.insert(cases[at].steps.end(), steps.begin(), steps.end());
    };
    append(1, {{'-', "A (03)", ""}, {'+', "A", "A (03)"}, {'+', "A", "A (06)"}});
    append(2, {{'o', "A (04)", ""}, {'o', "a (02)", ""}, {'+', "A", "A (02)"}, {'+', "A", "A (04)"},
               {'+', "A", "A (06)"}});
    append(3, {{'-', "a (02)", ""}, {'+', "a", "a (02)"}, {'+', "A", "A (04)"}});
    append(4, {{'o', "A", ""}, {'+', "A", "A"}, {'+', "A", "A (04)"}});
    append(6, {{'b', "A (05)|A (03)", ""}, {'+', "A", "A (03)"}, {'+', "A", "A (05)"}, {'+', "A", "A (07)"}});
    append(7, {{'-', "A (100)", ""}, {'-', "A (10)", ""}, {'+', "A", "A (10)"}, {'+', "A", "A (100)"},
               {'+', "A", "A (102)"}});
    append(8, {{'c', "", ""}, {'+', "A", "A"}, {'+', "A", "A (02)"}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, ClashAfterRemoval, ::testing::ValuesIn(clashAfterRemovalCases()),
                         vxtest::PrintedName());

// Adds and removals in a seeded mixed order: every clash gets the lowest free number from 2
// (counted afresh from the names present), and the owner's children stay in adding order.
TEST(ReportObjects, MixedAddsAndRemovalsKeepTheNamingRuleAndTheOrder)
{
    Suite root("root");
    std::vector<ReportObject*> expected;
    std::mt19937 random(11);
    const char* names[] = {"S", "s", "T", ""};
    for (int step = 0; step < 3000; ++step) {
        const unsigned what = random() % 10;
        if (what < 6 || expected.empty()) {
            const std::string name = names[random() % 4];
            if (what % 2 == 0) {
                std::string wanted = name;
                if (!name.empty() && root.suites.count(name)) {
                    for (unsigned n = 2;; ++n) {
                        char numbered[64];
                        std::snprintf(numbered, sizeof numbered, "%s (%02u)", name.c_str(), n);
                        if (!root.suites.count(numbered)) {
                            wanted = numbered;
                            break;
                        }
                    }
                }
                Suite* added = root.suites.add(name);
                if (!name.empty()) {
                    ASSERT_EQ(added->name, wanted) << "step " << step;
                }
                expected.push_back(added);
            } else {
                expected.push_back(root.cases.add(name));
            }
            continue;
        }
        const std::size_t at = random() % expected.size();
        ReportObject* gone = expected[at];
        if (auto* suite = dynamic_cast<Suite*>(gone))
            ASSERT_TRUE(root.suites.removeObject(suite));
        else
            ASSERT_TRUE(root.cases.removeObject(static_cast<Case*>(gone)));
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        ASSERT_EQ(root.children, expected) << "step " << step;
    }
    EXPECT_EQ(root.suites.objectCount() + root.cases.objectCount(), expected.size());
}

// Many same-named objects, and unnamed ones beside many named ones, removed one by one and
// in batches from anywhere: the rest keep their order, under their names.
TEST(ReportObjects, RemovalFromLongListsKeepsTheRestInOrder)
{
    Suite root("root");
    std::vector<Annotation*> notes;
    std::vector<Suite*> unnamed;
    for (int i = 0; i < 60; ++i) {
        notes.push_back(root.annotations.add("Log"));
        root.suites.add("named " + std::to_string(i));
        if (i % 3 == 0)
            unnamed.push_back(root.suites.add(""));
    }
    EXPECT_TRUE(root.annotations.removeObject(notes[0]));
    EXPECT_TRUE(root.annotations.removeObject(notes[30]));
    EXPECT_TRUE(root.annotations.removeObject(notes[59]));
    EXPECT_EQ(root.annotations.removeObjects({notes[1], notes[58], notes[31], notes[2]}), 4u);
    EXPECT_TRUE(root.suites.removeObject(unnamed[0]));
    EXPECT_TRUE(root.suites.removeObject(unnamed[10]));
    EXPECT_EQ(root.suites.removeObjects({unnamed[19], unnamed[5], root.suites.first("named 7")}), 3u);

    std::vector<ReportObject*> expected;
    std::vector<Annotation*> logs;
    const std::set<int> goneNotes{0, 1, 2, 30, 31, 58, 59};
    const std::set<int> goneUnnamed{0, 5, 10, 19};
    for (int i = 0; i < 60; ++i) {
        if (!goneNotes.count(i)) {
            expected.push_back(notes[i]);
            logs.push_back(notes[i]);
        }
        if (i != 7)
            expected.push_back(root.suites.first("named " + std::to_string(i)));
        if (i % 3 == 0 && !goneUnnamed.count(i / 3))
            expected.push_back(unnamed[i / 3]);
    }
    EXPECT_EQ(root.children, expected);
    ASSERT_NE(root.annotations.find("log"), nullptr);
    EXPECT_EQ(std::vector<Annotation*>(root.annotations.find("log")->second.begin(),
                                       root.annotations.find("log")->second.end()),
              logs);
    EXPECT_EQ(root.suites.find("")->second.size(), 16u);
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
