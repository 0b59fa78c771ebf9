// Operations on whole report trees, compared as whole trees: folder paths, merging, counting,
// ordering, the special suites and the static-analysis summary.
#include "fake_clock.h"
#include "report/gzip.h"
#include "report/suite.h"
#include "support/report_dump.h"
#include "support/report_tree.h"
#include "support/test_names.h"
#include "support/temp_dir.h"
#include "system/error.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace zol::reporter;
using vxtest::addFixedCase;
using vxtest::reportTree;

namespace {

// --- findOrCreatePath ---

struct PathCase {
    const char* path;
    const char* expected;  // the name of the suite found, "" for the root
    const char* tree;      // the whole tree afterwards
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << "'" << c.path << "'"; }

class FindOrCreatePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(FindOrCreatePath, MakesTheFoldersOfThePath)
{
    Suite root("report");
    Suite* found = root.findOrCreatePath(GetParam().path);
    EXPECT_EQ(found == &root ? "" : found->name, GetParam().expected);
    EXPECT_EQ(reportTree(root), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindOrCreatePath,
    ::testing::Values(PathCase{"", "", "suite \"report\" folder\n"},
                      PathCase{"/", "", "suite \"report\" folder\n"},
                      PathCase{"a//b/", "b", "suite \"report\" folder\n  suite \"a\" folder\n    suite \"b\" folder\n"},
                      PathCase{" a / b ", "b", "suite \"report\" folder\n  suite \"a\" folder\n    suite \"b\" folder\n"},
                      PathCase{"./a", "a", "suite \"report\" folder\n  suite \"a\" folder\n"},
                      PathCase{"a/./..", "..", "suite \"report\" folder\n  suite \"a\" folder\n    suite \"..\" folder\n"}));

TEST(FindOrCreatePathIn, ReusesFoldersIgnoringCaseAndStartsAtTheRootOnSlash)
{
    Suite root("report");
    Suite* b = root.findOrCreatePath("a/b");
    EXPECT_EQ(root.findOrCreatePath("A/B"), b);
    Suite* x = b->findOrCreatePath("/x");
    EXPECT_EQ(x->parent, &root);
    EXPECT_EQ(b->findOrCreatePath("c")->parent, b);
}

TEST(FindOrCreatePathIn, CreatesNothingBelowATestSuite)
{
    Suite root("report");
    Suite* tests = root.suites.add("a");
    tests->cases.add("case");
    EXPECT_EQ(root.findOrCreatePath("a/b"), tests);
    EXPECT_EQ(tests->suites.size(), 0u);
}

TEST(FindOrCreatePathIn, RefusesFoldersDeeperThanTheLimitAndCreatesNothing)
{
    auto path = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += "f/";
        return text;
    };
    Suite root("report");
    Suite* deepest = root.findOrCreatePath(path(zol::reporter::kMaxFolderDepth));
    EXPECT_EQ(zol::reporter::folderPathDepth(path(zol::reporter::kMaxFolderDepth) + "./ /"),
              zol::reporter::kMaxFolderDepth);

    Suite other("other");
    Suite* ten = other.findOrCreatePath(path(10));
    const struct {
        Suite* from;
        std::string path;
    } tooDeep[] = {
        {&other, path(zol::reporter::kMaxFolderDepth + 1)},
        {ten, path(zol::reporter::kMaxFolderDepth - 9)},  // relative paths count from the root
        {ten, "/" + path(zol::reporter::kMaxFolderDepth + 1)},
        {deepest, "one"},
    };
    for (const auto& c : tooDeep) {
        const Suite& top = c.from == deepest ? root : other;
        const std::string before = reportTree(top);
        try {
            c.from->findOrCreatePath(c.path);
            ADD_FAILURE() << c.path;
        } catch (const zol::ErrorBase& error) {
            EXPECT_STREQ(error.what(), "Folder path is nested more than 64 levels deep.");
        }
        EXPECT_EQ(reportTree(top), before) << c.path;
    }
    EXPECT_EQ(ten->findOrCreatePath("/" + path(zol::reporter::kMaxFolderDepth))->parent->parent->name, "f");
}

// --- merge ---

TEST(Merge, FolderContentJoinsTheExistingFolder)
{
    FakeClock clock;
    Suite target("report");
    Suite* existing = target.findOrCreatePath("x");
    addFixedCase(*existing->suites.add("old"), "c0", CaseStatus::passed, 1);

    Suite source("tmp");
    Suite* x = source.suites.add("X");
    x->type = SuiteType::folder;
    addFixedCase(*x, "c1", CaseStatus::failed, 5);
    target.merge(source);

    EXPECT_EQ(reportTree(target), "suite \"report\" folder\n"
                                  "  suite \"x\" folder\n"
                                  "    suite \"old\" auto\n"
                                  "      case \"c0\" passed duration=1 fixed\n"
                                  "    case \"c1\" failed duration=5 fixed\n");
}

TEST(Merge, ATestSuiteOfTheSameNameBecomesANumberedSuite)
{
    FakeClock clock;
    Suite target("report");
    Suite* first = target.suites.add("S");
    addFixedCase(*first, "a", CaseStatus::passed, 2);

    Suite source("tmp");
    Suite* s = source.suites.add("S");
    s->description = "second run";
    s->cached = 7;
    s->source_file = "src/s.cpp";
    s->setRunner("ci-7");
    s->custom_data["k"] = "v";
    addFixedCase(*s, "a", CaseStatus::errored, 3);
    addFixedCase(*s, "b", CaseStatus::ignored, 4);
    target.merge(source);

    EXPECT_EQ(reportTree(target), "suite \"report\" folder\n"
                                  "  suite \"S\" auto\n"
                                  "    case \"a\" passed duration=2 fixed\n"
                                  "  suite \"S (02)\" auto duration=7 cached=7 source=\"src/s.cpp\" runner=\"ci-7\" "
                                  "description=\"second run\" [k=v]\n"
                                  "    case \"a\" errored duration=3 fixed\n"
                                  "    case \"b\" ignored duration=4 fixed\n");
}

TEST(Merge, AnEmptySourceSuiteIsDroppedWithoutItsNeighbour)
{
    Suite target("report");
    addFixedCase(*target.suites.add("S"), "kept", CaseStatus::passed, 1);
    target.findOrCreatePath("empty");

    Suite source("tmp");
    source.suites.add("S")->type = SuiteType::automatic;  // no children: merged as "S (02)"
    source.findOrCreatePath("EMPTY");
    target.merge(source);

    EXPECT_EQ(reportTree(target), "suite \"report\" folder\n"
                                  "  suite \"S\" auto\n"
                                  "    case \"kept\" passed duration=1 fixed\n");
}

TEST(Merge, MergedCaseKeepsStatusDurationAndStartEvenInProgress)
{
    Suite source("tmp");
    Suite* s = source.suites.add("S");
    Case* running = nullptr;
    {
        FakeClock earlier("2020-02-03 04:05:06.000000");
        running = s->cases.add("running");
        running->setStatus(CaseStatus::in_progress);
    }
    running->duration = 12;
    running->description = "still going";
    running->custom_data["a"] = "1";
    s->cases.add("negative")->duration = -5;

    FakeClock now("2024-05-01 13:45:07.000000");
    Suite target("report");
    target.merge(source);
    Case* merged = target.suites.first("S")->cases.first("running");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->status, CaseStatus::in_progress);
    EXPECT_EQ(merged->start_time, "2020-02-03T04:05:06");
    EXPECT_EQ(merged->start_clock, running->start_clock);
    EXPECT_EQ(merged->duration, 12);
    EXPECT_TRUE(merged->duration_fixed);
    EXPECT_EQ(merged->description, "still going");
    EXPECT_EQ(merged->custom_data.at("a"), "1");
    EXPECT_EQ(target.suites.first("S")->cases.first("negative")->duration, 0);
}

TEST(Merge, SourceIsLeftAsItWas)
{
    FakeClock clock;
    Suite source("tmp");
    Suite* s = source.suites.add("S");
    addFixedCase(*s, "c", CaseStatus::passed, 1)->annotations.add("log")->comments.add("l")->description = "t";
    source.annotations.add("top")->setContent("hello", "text/plain");
    const std::string before = reportTree(source);
    Suite target("report");
    target.merge(source);
    EXPECT_EQ(reportTree(source), before);
}

TEST(Merge, AnnotationsAndCustomDataOfTheSourceAreAddedAsNew)
{
    FakeClock clock;
    Suite target("report");
    target.custom_data["keep"] = "target";
    Annotation* old = target.annotations.add("log");
    old->description = "old";

    Suite source("tmp");
    source.custom_data["keep"] = "source";
    source.custom_data["new"] = "source";
    Annotation* log = source.annotations.add("log");
    log->description = "new";
    log->level = AnnotationLevel::error;
    log->setContent("text", "text/plain");
    log->custom_data["x"] = "y";
    log->comments.add("label")->description = "comment";
    target.merge(source);

    EXPECT_EQ(reportTree(target), "suite \"report\" folder [keep=target] [new=source]\n"
                                  "  annotation \"log\" Info description=\"old\"\n"
                                  "  annotation \"log\" Error mime=\"text/plain\" content=\"text\" "
                                  "description=\"new\" [x=y]\n"
                                  "    comment \"label\" description=\"comment\"\n");
}

// Two static-analysis trees as two report files would give them.
std::unique_ptr<Suite> analysisFile(const char* message, const char* context)
{
    auto file = std::make_unique<Suite>("tmp");
    Suite* analysis = file->addStaticAnalysisSuite(context, "/src");
    Annotation* a = analysis->issueAnnotation("lib", "a.cpp");
    a->addIssue(AnnotationLevel::warn, "7", "3", "style", "R1", "same issue");
    a->addIssue(AnnotationLevel::warn, "7", "3", "style", "R1", message);
    analysis->cases.first("lib")->custom_data[context] = "yes";
    return file;
}

TEST(Merge, StaticAnalysisTreesJoinAndKeepOneCopyOfAnIssue)
{
    FakeClock clock;
    Suite target("report");
    target.merge(*analysisFile("first message", "one.xml"));
    target.cases.size();
    target.merge(*analysisFile("second message", "two.xml"));

    EXPECT_EQ(reportTree(target),
              "suite \"report\" folder\n"
              "  suite \"Static Analysis\" static_analysis source=\"/src\"\n"
              "    case \"lib\" ignored fixed [one.xml=yes] [two.xml=yes]\n"
              "      annotation \"a.cpp\" Warn\n"
              "        comment \"m0007\" description=\"7,3,m,R1,[style] same issue\"\n"
              "        comment \"m0007\" description=\"7,3,m,R1,[style] first message\"\n"
              "        comment \"m0007\" description=\"7,3,m,R1,[style] second message\"\n"
              "    annotation \"Context\" Info description=\"one.xml\"\n"
              "    annotation \"Context\" Info description=\"two.xml\"\n");
}

// One static-analysis file per level, each with one issue on lib/a.cpp; no level gives a file
// that lists a.cpp without issues (a checkstyle <file> element without findings).
struct IssueLevelsCase {
    const char* name;
    std::vector<std::optional<AnnotationLevel>> levels;  // one report file each, merged in order
    AnnotationLevel expected;
};

void PrintTo(const IssueLevelsCase& c, std::ostream* out) { *out << c.name; }

class MergedIssueLevel : public ::testing::TestWithParam<IssueLevelsCase> {};

TEST_P(MergedIssueLevel, IsTheHighestLevelOfTheFilesIssues)
{
    Suite target("report");
    int line = 0;
    for (const std::optional<AnnotationLevel>& level : GetParam().levels) {
        Suite file("tmp");
        Annotation* a = file.addStaticAnalysisSuite("r.xml", "/src")->issueAnnotation("lib", "a.cpp");
        if (level)
            a->addIssue(*level, std::to_string(++line), "", "", "R1", "issue");
        target.merge(file);
    }
    const Annotation* merged = target.suites.first("Static Analysis")->cases.first("lib")->annotations.first("a.cpp");
    EXPECT_EQ(levelWord(merged->level), levelWord(GetParam().expected));
}

constexpr std::optional<AnnotationLevel> kNoIssue;

INSTANTIATE_TEST_SUITE_P(
    Table, MergedIssueLevel,
    ::testing::Values(
        IssueLevelsCase{"error then warning", {AnnotationLevel::error, AnnotationLevel::warn}, AnnotationLevel::error},
        IssueLevelsCase{"warning then error", {AnnotationLevel::warn, AnnotationLevel::error}, AnnotationLevel::error},
        IssueLevelsCase{"warning then info", {AnnotationLevel::warn, AnnotationLevel::info}, AnnotationLevel::warn},
        IssueLevelsCase{"fatal error warning",
                        {AnnotationLevel::fatal, AnnotationLevel::error, AnnotationLevel::warn},
                        AnnotationLevel::fatal},
        IssueLevelsCase{"info warning info",
                        {AnnotationLevel::info, AnnotationLevel::warn, AnnotationLevel::info},
                        AnnotationLevel::warn},
        IssueLevelsCase{"warning then no issue", {AnnotationLevel::warn, kNoIssue}, AnnotationLevel::warn},
        IssueLevelsCase{"no issue then warning", {kNoIssue, AnnotationLevel::warn}, AnnotationLevel::warn},
        IssueLevelsCase{"no issue twice", {kNoIssue, kNoIssue}, AnnotationLevel::info}),
    vxtest::PrintedName());

// --- countStatuses ---

TEST(CountStatuses, CountsEveryStatusAndLetsOwnDurationReplaceTheSubtree)
{
    Suite root("report");
    Suite* timed = root.suites.add("timed");
    addFixedCase(*timed, "a", CaseStatus::passed, 10);
    addFixedCase(*timed, "b", CaseStatus::failed, 20);
    StatusCounts counts;
    timed->countStatuses(counts);
    EXPECT_EQ(counts.total, 30);
    timed->duration = 100;
    counts = {};
    timed->countStatuses(counts);
    EXPECT_EQ(counts.total, 100);

    Suite* all = root.suites.add("all");
    const CaseStatus statuses[] = {CaseStatus::unknown,        CaseStatus::in_progress, CaseStatus::failed,
                                   CaseStatus::passed,         CaseStatus::not_applicable, CaseStatus::ignored,
                                   CaseStatus::errored,        static_cast<CaseStatus>(9)};
    for (CaseStatus status : statuses)
        addFixedCase(*all, statusWord(status), status, 1)->status = status;
    counts = {};
    root.countStatuses(counts);
    EXPECT_EQ(counts, (StatusCounts{2, 1, 2, 2, 1, 1, 108}));
}

// Durations near the largest number add up to the largest finite one, never to infinity: in a
// count, in an own duration replacing its subtree's, and in a tree a merge takes over.
TEST(CountStatuses, TotalsStopAtTheLargestFiniteDuration)
{
    constexpr double kLargest = std::numeric_limits<double>::max();
    Suite root("report");
    Suite* folder = root.suites.add("folder");
    folder->type = SuiteType::folder;
    for (const char* name : {"one", "two"}) {
        Suite* suite = folder->suites.add(name);
        addFixedCase(*suite, "a", CaseStatus::passed, 1e308);
        addFixedCase(*suite, "b", CaseStatus::passed, 1e308);
    }
    StatusCounts counts;
    root.countStatuses(counts);
    EXPECT_EQ(counts.total, kLargest);
    Suite* own = folder->suites.first("one");
    own->duration = 1e308;
    counts = {};
    own->countStatuses(counts);
    EXPECT_EQ(counts.total, 1e308);
    counts.total = 1e308;
    own->countStatuses(counts);
    EXPECT_EQ(counts.total, kLargest);

    Suite target("report");
    target.merge(root);
    EXPECT_EQ(target.suites.first("folder")->suites.first("two")->duration, kLargest);
    Suite absorbed("report");
    absorbed.absorb(root);
    EXPECT_EQ(absorbed.suites.first("folder")->suites.first("two")->duration, kLargest);
}

// --- sortChildren ---

TEST(SortChildren, FoldersFirstThenNamesAndEqualNamesKeepTheirOrder)
{
    Suite root("report");
    Suite* top = root.findOrCreatePath("top");
    top->annotations.add("log")->description = "first";
    top->cases.add("Beta");
    top->findOrCreatePath("zeta");
    top->annotations.add("LOG")->description = "second";
    Suite* tests = top->suites.add("alpha");
    tests->annotations.add("z");
    tests->cases.add("y");
    top->findOrCreatePath("Gamma/b");
    top->findOrCreatePath("gamma/A");
    root.sortChildren();

    EXPECT_EQ(reportTree(root), "suite \"report\" folder\n"
                                "  suite \"top\" folder\n"
                                "    suite \"Gamma\" folder\n"
                                "      suite \"A\" folder\n"
                                "      suite \"b\" folder\n"
                                "    suite \"zeta\" folder\n"
                                "    suite \"alpha\" auto\n"
                                "      annotation \"z\" Info\n"
                                "      case \"y\" unknown\n"
                                "    case \"Beta\" unknown\n"
                                "    annotation \"log\" Info description=\"first\"\n"
                                "    annotation \"LOG\" Info description=\"second\"\n");
}

TEST(SortChildren, LeavesATestSuiteAsItIs)
{
    Suite tests("tests");
    tests.cases.add("b");
    tests.cases.add("a");
    tests.sortChildren();
    EXPECT_EQ(tests.children.front()->name, "b");
}

// --- special suites ---

TEST(SpecialSuites, CoverageStaticAnalysisAndIgnoredCases)
{
    FakeClock clock;
    Suite root("report");
    root.addCodeCoverageSuite("/r/cov.xml", "/src", {{"b", "2"}, {"a", "1"}});
    root.addCodeCoverageSuite("/r/cov2.xml", "", {});
    root.addStaticAnalysisSuite("/r/sa.xml", "/src");
    Suite* tests = root.suites.add("tests");
    tests->addIgnoredCase("");
    tests->addIgnoredCase("");
    tests->addIgnoredCase("skip");

    EXPECT_EQ(reportTree(root), "suite \"report\" folder\n"
                                "  suite \"Code Coverage\" code_coverage source=\"/src\"\n"
                                "    annotation \"Context\" Info description=\"/r/cov.xml\"\n"
                                "      comment \"a\" description=\"1\"\n"
                                "      comment \"b\" description=\"2\"\n"
                                "  suite \"Code Coverage (02)\" code_coverage\n"
                                "    annotation \"Context\" Info description=\"/r/cov2.xml\"\n"
                                "  suite \"Static Analysis\" static_analysis source=\"/src\"\n"
                                "    annotation \"Context\" Info description=\"/r/sa.xml\"\n"
                                "  suite \"tests\" auto\n"
                                "    case \".\" ignored fixed\n"
                                "    case \". (02)\" ignored fixed\n"
                                "    case \"skip\" ignored fixed\n");
}

TEST(SpecialSuites, RawReportAndCodeChangeSuites)
{
    FakeClock clock;
    vxtest::TempDir dir;
    const std::string log = dir.write("changes.log", "commit abc\n").string();
    Suite root("report");
    root.addRawReportSuite("page", "https://ci.example/report.html", CaseStatus::failed, -3);
    root.addRawReportSuite("local", log, CaseStatus::passed, 1500);
    root.addCodeChangeSuite(log, 3, 4, 50, 6);

    EXPECT_EQ(reportTree(root),
              "suite \"report\" folder\n"
              "  suite \"page\" custom\n"
              "    annotation \"custom_data\" Info file=\"https://ci.example/report.html\" name=\"report.html\" "
              "mime=\"application/octet-stream\" link description=\"https://ci.example/report.html\"\n"
              "    case \"custom_data\" failed fixed description=\"Find raw report attached under Annotations.\"\n"
              "  suite \"local\" custom\n"
              "    annotation \"custom_data\" Info file=\"file://" + log + "\" name=\"changes.log\" "
              "mime=\"text/plain\" content=\"commit abc\n\" description=\"" + log + "\"\n"
              "    case \"custom_data\" passed duration=1500 fixed description=\"Find raw report attached under "
              "Annotations.\"\n"
              "  suite \"Code Change\" code_change [cc_stats=3, 4, 50, 6] [metrics=cc_stats]\n"
              "    annotation \"custom_data\" Info file=\"file://" + log + "\" name=\"changes.log\" "
              "mime=\"text/plain\" content=\"commit abc\n\" description=\"" + log + "\"\n"
              "    case \"custom_data\" ignored fixed description=\"Find raw report attached under Annotations.\"\n");
}

TEST(SpecialSuites, RawReportAddressKeepsNoCredentials)
{
    Suite root("report");
    Suite* page = root.addRawReportSuite("page", "https://user:secret@ci.example/r.html", CaseStatus::passed, 0);
    EXPECT_EQ(reportTree(*page).find("secret"), std::string::npos) << reportTree(*page);
    EXPECT_EQ(page->annotations.first("custom_data")->description, "https://ci.example/r.html");
}

TEST(SpecialSuites, FileAnnotations)
{
    vxtest::TempDir dir;
    Suite root("report");
    EXPECT_THROW(root.addFileAnnotation((dir.path() / "missing.txt").string(), "d"), zol::ErrorBase);
    EXPECT_TRUE(root.annotations.empty());

    Annotation* empty = root.addFileAnnotation(dir.write("empty.log", "").string(), "nothing");
    EXPECT_EQ(empty->name, "empty.log");
    EXPECT_EQ(empty->description, "nothing");
    EXPECT_TRUE(empty->file.empty());
    EXPECT_TRUE(empty->gzipContent().empty());

    Annotation* full = root.addFileAnnotation(dir.write("sub/out.txt", "bytes").string(), "full");
    EXPECT_EQ(full->name, "out.txt");
    EXPECT_EQ(full->file, "file://" + (dir.path() / "sub/out.txt").string());
    EXPECT_EQ(gzipDecompress(full->gzipContent()), "bytes");
}

// --- summarizeIssues ---

TEST(SummarizeIssues, IssuesBecomeCsvAndCountsOnEveryLevel)
{
    FakeClock clock;
    Suite root("report");
    Suite* analysis = root.addStaticAnalysisSuite("sa.xml", "");
    analysis->issueAnnotation("src", "b.cpp")->addIssue(AnnotationLevel::error, "10", "1", "", "R2", "bad");
    Annotation* a = analysis->issueAnnotation("src", "a.cpp");
    a->addIssue(AnnotationLevel::warn, "3", "2", "cat", "R1", "meh");
    a->addIssue(AnnotationLevel::info, "1", "1", "", "R3", "note");
    analysis->issueAnnotation("empty", "none.cpp");
    root.summarizeIssues();

    EXPECT_EQ(reportTree(root),
              "suite \"report\" folder\n"
              "  suite \"Static Analysis\" static_analysis description=\"<b>high:</b> 1, <b>medium:</b> 1, "
              "<b>low:</b> 1\" [metrics=sa_issues] [sa_issues=1, 1, 1]\n"
              "    annotation \"Context\" Info description=\"sa.xml\"\n"
              "    case \"src\" ignored fixed description=\"<b>high:</b> 1, <b>medium:</b> 1, <b>low:</b> 1\" "
              "[sa_issues=1, 1, 1]\n"
              "      annotation \"b.cpp\" Error mime=\"text/csv\" content=\"10,1,h,R2,bad\n\" "
              "description=\"<b>high:</b> 1, <b>medium:</b> 0, <b>low:</b> 0\" [sa_issues=1, 0, 0]\n"
              "      annotation \"a.cpp\" Warn mime=\"text/csv\" content=\"1,1,l,R3,note\n3,2,m,R1,[cat] meh\n\" "
              "description=\"<b>high:</b> 0, <b>medium:</b> 1, <b>low:</b> 1\" [sa_issues=0, 1, 1]\n");

    const std::string once = reportTree(root);
    root.summarizeIssues();
    EXPECT_EQ(reportTree(root), once);
}

TEST(SummarizeIssues, WithoutIssuesLeavesOneIgnoredCase)
{
    FakeClock clock;
    Suite root("report");
    Suite* analysis = root.addStaticAnalysisSuite("sa.xml", "");
    analysis->issueAnnotation("src", "clean.cpp");
    root.summarizeIssues();
    root.summarizeIssues();
    EXPECT_EQ(reportTree(*analysis), "suite \"Static Analysis\" static_analysis description=\"<b>high:</b> 0, "
                                     "<b>medium:</b> 0, <b>low:</b> 0\" [metrics=sa_issues] [sa_issues=0, 0, 0]\n"
                                     "  annotation \"Context\" Info description=\"sa.xml\"\n"
                                     "  case \"no issues\" ignored fixed\n");
}

TEST(SummarizeIssues, ReachesAnalysisBelowATestSuite)
{
    Suite root("report");
    Suite* tests = root.suites.add("tests");
    tests->cases.add("c");
    Suite* analysis = tests->addStaticAnalysisSuite("sa.xml", "");
    analysis->issueAnnotation("", "x.cpp")->addIssue(AnnotationLevel::fatal, "1", "1", "", "R", "m");
    root.summarizeIssues();
    EXPECT_EQ(analysis->custom_data["sa_issues"], "1, 0, 0");
}

TEST(SummarizeIssues, PruningAnEmptyAnnotationKeepsItsSameNamedNeighbour)
{
    Suite root("report");
    Suite* analysis = root.addStaticAnalysisSuite("sa.xml", "");
    Case* folder = analysis->addIgnoredCase("src");
    folder->annotations.add("x.cpp");  // no issues
    folder->annotations.add("x.cpp")->addIssue(AnnotationLevel::warn, "2", "1", "", "R", "m");
    root.summarizeIssues();
    const auto* entry = folder->annotations.find("x.cpp");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->second.size(), 1u);
    EXPECT_EQ(entry->second.front()->custom_data["sa_issues"], "0, 1, 0");
    EXPECT_EQ(analysis->custom_data["sa_issues"], "0, 1, 0");
}

TEST(IssueCountsText, WrittenAsCountsAndHtml)
{
    Suite suite("s");
    suite.setIssueCounts({3, 0, 12});
    EXPECT_EQ(suite.custom_data["sa_issues"], "3, 0, 12");
    EXPECT_EQ(suite.description, "<b>high:</b> 3, <b>medium:</b> 0, <b>low:</b> 12");
}

}  // namespace
