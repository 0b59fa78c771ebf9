// Every JUnit file of the shared corpus, read whole; our case counts against the counts that the
// corpus's `.results.json` files hold (another tool's reading of the same files).
#include "junit_reading.h"

#include "support/temp_dir.h"
#include "system/error.h"

#include <boost/filesystem.hpp>
#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

namespace fs = boost::filesystem;
using zol::reporter::CaseStatus;
using zol::reporter::Suite;

const fs::path kCorpus = fs::path(VX_CORPUS_DIR) / "tests" / "junit-xml";

struct Counts {
    long total = 0, passed = 0, skipped = 0, failed = 0, errored = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << c.total << " cases: " << c.passed << " passed, " << c.skipped << " skipped, " << c.failed
               << " failed, " << c.errored << " errored";
}

void count(const Suite& suite, Counts& counts) {
    for (const auto* child : suite.children) {
        if (auto* sub = dynamic_cast<const Suite*>(child)) {
            count(*sub, counts);
        } else if (auto* testCase = dynamic_cast<const zol::reporter::Case*>(child)) {
            ++counts.total;
            switch (testCase->status) {
                case CaseStatus::passed: ++counts.passed; break;
                case CaseStatus::not_applicable: ++counts.skipped; break;
                case CaseStatus::failed: ++counts.failed; break;
                case CaseStatus::errored: ++counts.errored; break;
                default: ADD_FAILURE() << "unexpected status of " << testCase->name;
            }
        }
    }
}

// Their counts: "tests" (each test once, by name) or "runs" (each testcase element).
Counts theirs(const fs::path& xml, const std::string& kind) {
    fs::path json = xml;
    json.replace_extension(".results.json");
    const auto stats = boost::json::parse(vxtest::readFile(json)).at("stats").as_object();
    auto get = [&](const char* suffix) { return static_cast<long>(stats.at(kind + suffix).as_int64()); };
    return {get(""), get("_succ"), get("_skip"), get("_fail"), get("_error")};
}

enum class Compare { tests, runs, ours };

struct CorpusFile {
    const char* file;
    Compare compare;
    Counts ours;      // only for Compare::ours
    const char* why;  // why the counts compared are the right ones
};

const CorpusFile kFiles[] = {
    {"bazel/suite-logs.xml", Compare::tests, {}, ""},
    {"empty-system-out-err.xml", Compare::tests, {}, ""},
    {"jest/jest-junit.xml", Compare::tests, {}, ""},
    {"junit.multiresult.xml", Compare::tests, {},
     "a testcase with several outcomes (skipped, failure, error) is one case whose status is the last "
     "outcome; they count every outcome as a run"},
    {"minimal-attributes.xml", Compare::tests, {}, ""},
    {"mocha/latex-utensils.xml", Compare::runs, {},
     "eight tests share their name with another in the same class: each is a case of its own "
     "(numbered), so we match their runs, not their tests counted once by name"},
    {"no-attributes.xml", Compare::tests, {}, ""},
    {"no-cases-but-tests.xml", Compare::ours, {0, 0, 0, 0, 0},
     "the suite only claims tests=\"6\" in its attributes and holds no testcase element; we report cases "
     "that are there, they take the attribute"},
    {"no-cases.xml", Compare::tests, {}, ""},
    {"pytest/junit.fail.xml", Compare::tests, {}, ""},
    {"pytest/junit.gloo.elastic.spark.tf.xml", Compare::tests, {}, ""},
    {"pytest/junit.gloo.elastic.spark.torch.xml", Compare::tests, {}, ""},
    {"pytest/junit.gloo.elastic.xml", Compare::tests, {}, ""},
    {"pytest/junit.gloo.standalone.xml", Compare::tests, {}, ""},
    {"pytest/junit.gloo.static.xml", Compare::tests, {}, ""},
    {"pytest/junit.mpi.integration.xml", Compare::tests, {}, ""},
    {"pytest/junit.mpi.standalone.xml", Compare::tests, {}, ""},
    {"pytest/junit.mpi.static.xml", Compare::tests, {}, ""},
    {"pytest/junit.spark.integration.1.xml", Compare::tests, {}, ""},
    {"pytest/junit.spark.integration.2.xml", Compare::tests, {}, ""},
    {"scalatest/TEST-uk.co.gresearch.spark.diff.DiffOptionsSuite.xml", Compare::tests, {}, ""},
    {"testsuite-in-testsuite.xml", Compare::tests, {}, ""},
    {"testsuite-root.xml", Compare::tests, {}, ""},
    {"tst/disabled.xml", Compare::tests, {},
     "five tests with status='disabled' never ran: not_applicable here and skipped there (their runs "
     "count them as passed)"},
    {"unsupported-unicode.xml", Compare::tests, {}, ""},
    {"with-xml-entities.xml", Compare::tests, {}, ""},
    {"xunit/xunit.xml", Compare::tests, {}, ""},
};

TEST(JUnitCorpus, CaseCountsMatchTheOtherReading) {
    for (const CorpusFile& entry : kFiles) {
        const fs::path path = kCorpus / entry.file;
        Counts ours;
        count(*vxtest::convertFile(path.string()), ours);
        const Counts expected = entry.compare == Compare::ours ? entry.ours
                                                                : theirs(path, entry.compare == Compare::tests ? "tests" : "runs");
        EXPECT_EQ(ours, expected) << entry.file << (*entry.why ? ": " : "") << entry.why;
    }
}

TEST(JUnitCorpus, ProducersAreRecognised) {
    const std::map<std::string, std::string> producers{
        {"jest/jest-junit.xml", "jest"},          {"mocha/latex-utensils.xml", "mocha"},
        {"pytest/junit.fail.xml", "pytest"},      {"testsuite-in-testsuite.xml", "phpunit"},
        {"tst/disabled.xml", "gtest"},            {"bazel/suite-logs.xml", ""},
        {"scalatest/TEST-uk.co.gresearch.spark.diff.DiffOptionsSuite.xml", ".java"},
    };
    for (const auto& [file, producer] : producers)
        EXPECT_EQ(vxtest::readJUnitFile((kCorpus / file).string()).producer, producer) << file;
}

TEST(JUnitCorpus, FilesThatAreNotJUnitFailClearly) {
    // A truncated file fails with the parser's line; a file of another root is not read as JUnit.
    const std::pair<const char*, const char*> failures[] = {
        {"pytest/corrupt-xml.xml", "XML error at line 11"},
        {"non-junit.xml", "Unknown root element."},
    };
    for (const auto& [file, message] : failures) {
        try {
            vxtest::convertFile((kCorpus / file).string());
            ADD_FAILURE() << file << " was read";
        } catch (const zol::ErrorBase& error) {
            EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
        }
    }
}

TEST(JUnitCorpus, EveryFileIsChecked) {
    std::set<std::string> listed;
    for (const CorpusFile& entry : kFiles) listed.insert(entry.file);
    listed.insert("pytest/corrupt-xml.xml");
    listed.insert("non-junit.xml");
    for (fs::recursive_directory_iterator it(kCorpus), end; it != end; ++it) {
        if (it->path().extension() != ".xml") continue;
        EXPECT_TRUE(listed.count(it->path().lexically_relative(kCorpus).string())) << it->path();
    }
}

}  // namespace
