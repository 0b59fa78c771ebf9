// Absorbing a finished temporary tree must give exactly the report that copying it with merge
// gives: the same written document for real report files and for the cases where a merge
// reshapes the tree (empty suites, negative durations, clashing names, existing folders).
#include "convert/xml_report.h"
#include "fake_clock.h"
#include "files/output_file.h"
#include "report/suite.h"
#include "support/report_dump.h"
#include "support/temp_dir.h"
#include "xml/reporter_writer.h"
#include "xml/xml_context.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zol::reporter;
namespace fs = boost::filesystem;

namespace {

// The reporter XML the tree gives, as text.
std::string writtenDocument(const Suite& root)
{
    vxtest::TempDir dir;
    const std::string path = (dir.path() / "report.xml").string();
    zol::OutputFile out = zol::OutputFile::create(path);
    zol::writeReporterXml(out, root, "test");
    return vxtest::readFile(path);
}

// A target that already holds a folder and a test suite the sources will meet.
std::unique_ptr<Suite> prefilledTarget()
{
    auto target = std::make_unique<Suite>("report");
    target->type = SuiteType::folder;
    Suite* folder = vxtest::addFixedSuite(*target, "shared", SuiteType::folder);
    vxtest::addFixedCase(*vxtest::addFixedSuite(*folder, "Earlier"), "kept", CaseStatus::passed, 3);
    vxtest::addFixedCase(*vxtest::addFixedSuite(*target, "S"), "old", CaseStatus::failed, 1);
    return target;
}

// Builds the same source twice, merges one copy and absorbs the other into equal targets, and
// expects the same document and an emptied absorbed source.
void expectSameAsMerge(const std::function<void(Suite&)>& buildSource)
{
    FakeClock clock;
    Suite copied("report"), taken("report");
    copied.type = taken.type = SuiteType::folder;
    buildSource(copied);
    buildSource(taken);
    std::unique_ptr<Suite> byMerge = prefilledTarget(), byAbsorb = prefilledTarget();
    byMerge->merge(copied);
    byAbsorb->absorb(taken);
    EXPECT_EQ(vxtest::dumpReportTree(*byAbsorb), vxtest::dumpReportTree(*byMerge));
    EXPECT_EQ(writtenDocument(*byAbsorb), writtenDocument(*byMerge));
    EXPECT_TRUE(taken.children.empty());
    EXPECT_TRUE(taken.suites.empty() && taken.cases.empty() && taken.annotations.empty());
}

std::vector<std::string> realReports()
{
    std::vector<std::string> files;
    for (const char* folder : {"junit/gtest", "junit/ctest", "junit/pytest", "junit/mocha"})
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VX_TEST_DATA_DIR) / folder))
            if (entry.path().extension() == ".xml")
                files.push_back(entry.path().string());
    for (const char* file : {"tests/junit-xml/testsuite-in-testsuite.xml", "tests/junit-xml/jest/jest-junit.xml",
                             "tests/junit-xml/bazel/suite-logs.xml"})
        files.push_back((fs::path(VX_CORPUS_DIR) / file).string());
    return files;
}

}  // namespace

TEST(Absorb, RealReportsGiveTheDocumentAMergeGives)
{
    const std::vector<std::string> files = realReports();
    ASSERT_GE(files.size(), 6u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        expectSameAsMerge([&](Suite& source) {
            zol::XmlContext context(file, "", fs::path(file).parent_path().string());
            zol::convertXmlReport(context, source);
        });
    }
}

TEST(Absorb, TreesAMergeReshapes)
{
    expectSameAsMerge([](Suite& source) {
        // Joins the existing folder; its own nested suite clashes with nothing there.
        Suite* shared = source.findOrCreatePath("shared");
        Suite* suite = vxtest::addFixedSuite(*shared, "Later");
        vxtest::addFixedCase(*suite, "negative", CaseStatus::passed, -5)->custom_data["k"] = "v";
        suite->setRunner("build-7");
        suite->runner = "localhost";  // as a reader may leave it: a merge clears it
        suite->cached = 4;
        suite->source_file = "a/b.cpp";

        // Clashes with the target's test suite "S" and becomes "S (02)".
        Suite* clash = vxtest::addFixedSuite(source, "S");
        Case* running = vxtest::addFixedCase(*clash, "running", CaseStatus::in_progress, 2);
        running->start_time.clear();
        Annotation* note = running->annotations.add("note");
        note->description = "n";
        note->comments.add("c")->description = "text";
        running->annotations.add("note")->setContent("body", "text/plain");

        // A suite with its own duration and cases: the duration replaces its subtree's total.
        Suite* timed = vxtest::addFixedSuite(source, "Timed");
        timed->duration = 70;
        vxtest::addFixedCase(*timed, "a", CaseStatus::failed, 10);
        vxtest::addFixedCase(*vxtest::addFixedSuite(*timed, "Inner"), "b", CaseStatus::errored, 5);

        // Empty suites vanish, also one that only holds empty suites.
        vxtest::addFixedSuite(*vxtest::addFixedSuite(source, "Hollow", SuiteType::automatic), "Empty");
        vxtest::addFixedSuite(source, "Nothing", SuiteType::automatic);

        // Unnamed and clashing cases, annotations and custom data of the source itself.
        vxtest::addFixedCase(source, "", CaseStatus::passed, 1);
        vxtest::addFixedCase(source, "", CaseStatus::ignored, 1);
        source.annotations.add("Context")->description = "from the file";
        source.custom_data["origin"] = "x";
    });
}

TEST(Absorb, StaticAnalysisIsJoinedAsByAMerge)
{
    expectSameAsMerge([](Suite& source) {
        Suite* analysis = source.addStaticAnalysisSuite("one.xml", "/src");
        Annotation* a = analysis->issueAnnotation("lib", "a.cpp");
        a->addIssue(AnnotationLevel::warn, "7", "3", "style", "R1", "same issue");
        a->addIssue(AnnotationLevel::warn, "7", "3", "style", "R1", "same issue");
        vxtest::addFixedCase(*vxtest::addFixedSuite(source, "Tests"), "t", CaseStatus::passed, 1);
    });
}
