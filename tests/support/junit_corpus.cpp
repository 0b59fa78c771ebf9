// The JUnit corpus files and the case counts they should give.
#include "support/junit_corpus.h"

#include "report/case.h"
#include "report/suite.h"
#include "report/words.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace vxtest {

// Found by GoogleTest when a comparison of counts fails, so the message shows the numbers instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const CaseCounts& c) {
    return out << c.total << " cases: " << c.passed << " passed, " << c.skipped << " skipped, " << c.failed
               << " failed, " << c.errored << " errored";
}

// The total is added like the rest and not worked out again, so it stays the sum of the four
// statuses as long as that holds on both sides.
CaseCounts& CaseCounts::operator+=(const CaseCounts& other) {
    total += other.total;
    passed += other.passed;
    skipped += other.skipped;
    failed += other.failed;
    errored += other.errored;
    return *this;
}

// Raises one status count and the total together, which keeps the total equal to the sum of the
// four. An unknown word returns before either is touched.
bool countCase(CaseCounts& counts, const std::string& status) {
    long* slot = status == "passed"           ? &counts.passed
                 : status == "not_applicable" ? &counts.skipped
                 : status == "failed"         ? &counts.failed
                 : status == "errored"        ? &counts.errored
                                              : nullptr;
    if (!slot) return false;
    ++*slot;
    ++counts.total;
    return true;
}

namespace {

// Walks the tree depth first and adds into the one counts object passed down, so nested suites
// need no merging. A child that is neither a suite nor a case is passed over.
void addCases(const zol::reporter::Suite& suite, CaseCounts& counts) {
    for (const zol::reporter::ReportObject* child : suite.children) {
        if (auto* sub = dynamic_cast<const zol::reporter::Suite*>(child)) {
            addCases(*sub, counts);
        } else if (auto* testCase = dynamic_cast<const zol::reporter::Case*>(child)) {
            // ADD_FAILURE marks the test as failed but lets the walk go on; the case with the
            // unexpected status is then missing from the total as well.
            if (!countCase(counts, zol::reporter::statusWord(testCase->status)))
                ADD_FAILURE() << "unexpected status of " << testCase->name;
        }
    }
}

}  // namespace

// Only the last extension is replaced: "junit.fail.xml" is looked up as "junit.fail.results.json".
// A missing "stats" or count throws from at(), so a broken record can't pass for zeros.
CaseCounts recordedCounts(const fs::path& xml, const std::string& kind) {
    fs::path json = xml;
    json.replace_extension(".results.json");
    // Held by value, because the parsed document is a temporary that is gone after this statement.
    const auto stats = boost::json::parse(readFile(json)).at("stats").as_object();
    // The kind is the start of each key: "tests" with "_succ" reads "tests_succ", and with an
    // empty suffix the total under "tests".
    auto get = [&](const char* suffix) { return static_cast<long>(stats.at(kind + suffix).as_int64()); };
    // Positional, so the order must follow the fields of CaseCounts: total, passed, skipped,
    // failed, errored.
    return {get(""), get("_succ"), get("_skip"), get("_fail"), get("_error")};
}

// Starts from zeros; the suite passed in is not counted itself, and one without cases gives all
// zeros.
CaseCounts countCases(const zol::reporter::Suite& suite) {
    CaseCounts counts;
    addCases(suite, counts);
    return counts;
}

// lexically_normal works on the text of the path alone: it removes "." and ".." parts without
// looking at the disk or following links.
fs::path junitCorpusDir() {
    return fs::absolute(fs::path(VX_CORPUS_DIR) / "tests" / "junit-xml").lexically_normal();
}

const std::vector<JUnitCorpusFile>& junitCorpusFiles() {
    using C = CorpusCompare;
    // Each entry gives the path, the comparison, our own counts and the reason. The counts are
    // read only for C::ours, so {} elsewhere is a filler and not an expectation of zero cases. An
    // entry that departs from C::tests should say why.
    static const std::vector<JUnitCorpusFile> files = {
        {"bazel/suite-logs.xml", C::tests, {}, ""},
        {"empty-system-out-err.xml", C::tests, {}, ""},
        {"jest/jest-junit.xml", C::tests, {}, ""},
        {"junit.multiresult.xml", C::tests, {},
         "a testcase with several outcomes (skipped, failure, error) is one case whose status is the last "
         "outcome; they count every outcome as a run"},
        {"minimal-attributes.xml", C::tests, {}, ""},
        {"mocha/latex-utensils.xml", C::runs, {},
         "eight tests share their name with another in the same class: each is a case of its own "
         "(numbered), so we match their runs, not their tests counted once by name"},
        {"no-attributes.xml", C::tests, {}, ""},
        {"no-cases-but-tests.xml", C::ours, {0, 0, 0, 0, 0},
         "the suite only claims tests=\"6\" in its attributes and holds no testcase element; we report cases "
         "that are there, they take the attribute"},
        {"no-cases.xml", C::tests, {}, ""},
        {"pytest/junit.fail.xml", C::tests, {}, ""},
        {"pytest/junit.gloo.elastic.spark.tf.xml", C::tests, {}, ""},
        {"pytest/junit.gloo.elastic.spark.torch.xml", C::tests, {}, ""},
        {"pytest/junit.gloo.elastic.xml", C::tests, {}, ""},
        {"pytest/junit.gloo.standalone.xml", C::tests, {}, ""},
        {"pytest/junit.gloo.static.xml", C::tests, {}, ""},
        {"pytest/junit.mpi.integration.xml", C::tests, {}, ""},
        {"pytest/junit.mpi.standalone.xml", C::tests, {}, ""},
        {"pytest/junit.mpi.static.xml", C::tests, {}, ""},
        {"pytest/junit.spark.integration.1.xml", C::tests, {}, ""},
        {"pytest/junit.spark.integration.2.xml", C::tests, {}, ""},
        {"scalatest/TEST-uk.co.gresearch.spark.diff.DiffOptionsSuite.xml", C::tests, {}, ""},
        {"testsuite-in-testsuite.xml", C::tests, {}, ""},
        {"testsuite-root.xml", C::tests, {}, ""},
        {"tst/disabled.xml", C::tests, {},
         "five tests with status='disabled' never ran: not_applicable here and skipped there (their runs "
         "count them as passed)"},
        {"unsupported-unicode.xml", C::tests, {}, ""},
        {"with-xml-entities.xml", C::tests, {}, ""},
        {"xunit/xunit.xml", C::tests, {}, ""},
    };
    return files;
}

// An entry marked ours returns before any file is opened, so it needs no record beside it. For
// "mocha/latex-utensils.xml" the kind is "runs", and the keys read are "runs", "runs_succ" and so
// on.
CaseCounts expectedCounts(const JUnitCorpusFile& entry) {
    if (entry.compare == CorpusCompare::ours) return entry.ours;
    return recordedCounts(junitCorpusDir() / entry.file, entry.compare == CorpusCompare::tests ? "tests" : "runs");
}

const std::vector<NotJUnitFile>& notJUnitCorpusFiles() {
    // A truncated file fails with the parser's line; a file of another root is not read as JUnit.
    static const std::vector<NotJUnitFile> files = {
        {"pytest/corrupt-xml.xml", "XML error at line 11"},
        {"non-junit.xml", "Unknown root element."},
    };
    return files;
}

}  // namespace vxtest
