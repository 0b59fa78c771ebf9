// The table of real test-result files, the counts each should give, and the check that it lists
// every report file of its folders.
#include "support/results_corpus.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

namespace fs = boost::filesystem;

namespace vxtest {

namespace {

using C = CorpusCompare;
using F = ResultFormat;

// What a file that cannot be read leaves: one errored case under "~invalid~".
const CaseCounts kUnread{1, 0, 0, 0, 1};

// The folders are searched recursively and the rows name single files, both relative to
// tests/data, so that expectEveryFileListed can compare the two sides as plain strings.
struct Family {
    std::vector<std::string> folders;  // below tests/data
    std::vector<ResultsFile> files;
};

// The numbers of a row are, in order, the total, then passed, not applicable, failed and errored
// cases, and the last four add up to the first. For pytest.xml the producer's 11 tests with 3
// failures, 1 error and 2 skipped leave 11 - 3 - 1 - 2 = 5 passed, hence {11, 5, 2, 3, 1}. In
// ctest.xml the 2 skipped and 1 disabled make the 3 that are not applicable.
std::vector<ResultsFile> junitFiles() {
    // The files made here by the producers (see tests/data/junit/regenerate.sh), with the cases
    // they report in the files' own totals.
    std::vector<ResultsFile> files = {
        {"junit/ctest/ctest.xml", C::ours, {6, 1, 3, 2, 0},
         "the root's totals: 6 tests, 2 failures, 2 skipped, 1 disabled; the disabled test never ran, so it is "
         "not_applicable like the skipped ones", nullptr},
        {"junit/gtest/gtest.xml", C::ours, {11, 7, 2, 2, 0},
         "the root's totals: 11 tests, 2 failures, 1 disabled, and the suite Arithmetic's 1 skipped", nullptr},
        {"junit/mocha/mocha.xml", C::ours, {3, 1, 0, 2, 0},
         "the root claims 4 tests, 1 skipped: the reporter counts the pending test but writes no testcase for it",
         nullptr},
        {"junit/pytest/collection.xml", C::ours, {2, 0, 1, 0, 1},
         "the root's totals: 2 tests, 1 error (a module that cannot be imported), 1 skipped (a module skipped "
         "while collected)", nullptr},
        {"junit/pytest/pytest-xunit1.xml", C::ours, {11, 5, 2, 3, 1},
         "the root's totals: 11 tests, 3 failures, 1 error, 2 skipped (one of them an expected failure)", nullptr},
        {"junit/pytest/pytest.xml", C::ours, {11, 5, 2, 3, 1},
         "as pytest-xunit1.xml: the same tests in the other JUnit family", nullptr},
    };
    // The JUnit corpus keeps a table of its own, with names relative to its own folder. This
    // prefix turns them into names below tests/data, spelled as reportFilesBelow spells them; any
    // other spelling would show up as one unlisted and one absent file.
    const std::string corpus = junitCorpusDir().lexically_relative(testDataDir()).string() + "/";
    for (const JUnitCorpusFile& entry : junitCorpusFiles())
        files.push_back({corpus + entry.file, entry.compare, entry.ours, entry.why, nullptr});
    // These rows expect a failure, so they carry the start of the message as well as the counts.
    // The row keeps the pointer, not a copy of the text, so the text must live as long as the
    // table, which stays until the program ends.
    for (const NotJUnitFile& entry : notJUnitCorpusFiles())
        files.push_back({corpus + entry.file, C::ours, kUnread, "not JUnit: one errored case under ~invalid~",
                         entry.messageStart});
    return files;
}

// Rows with C::tests leave their own counts empty, because expectedCounts takes the numbers from
// the record kept for the file and never looks at `ours` for them. A row needs C::ours and a
// reason where the two readings differ: in the yami file 19 "NotExecuted" and 1 "NotRunnable" make
// the 20 skipped, and the "Aborted" one is counted as errored, so 2 + 20 + 2 + 1 = 25.
std::vector<ResultsFile> trxFiles() {
    return {
        {"corpus/tests/trx/mstest/pickles.trx", C::tests, {}, "", nullptr},
        {"corpus/tests/trx/nunit/FluentValidation.Tests.trx", C::tests, {}, "", nullptr},
        {"corpus/tests/trx/nunit/NUnit-net461-sample.trx", C::tests, {}, "", nullptr},
        {"corpus/tests/trx/nunit/NUnit-netcoreapp3.1-sample.trx", C::tests, {}, "", nullptr},
        {"corpus/tests/trx/nunit/SilentNotes.trx", C::tests, {}, "", nullptr},
        {"corpus/tests/trx/xunit/dotnet-trx.trx", C::tests, {}, "", nullptr},
        {"corpus/tests/trx/xunit/xUnit-net461-sample.trx", C::tests, {}, "", nullptr},
        {"corpus/tests/trx/xunit/xUnit-netcoreapp3.1-sample.trx", C::tests, {}, "", nullptr},
        {"corpus/tests/trx/yami_YAMILEX_2015-10-24_04_18_59.trx", C::ours, {25, 2, 20, 2, 1},
         "one result's outcome is \"Aborted\": errored here, as Visual Studio counts it, skipped there; the 19 "
         "\"NotExecuted\" and one \"NotRunnable\" results are skipped in both", nullptr},
        {"trx/jest/jest.trx", C::ours, {8, 3, 2, 3, 0},
         "the run's counters: 8 total, 7 executed, 3 passed, 3 failed; the skipped and the todo test are "
         "\"NotExecuted\"", nullptr},
        {"trx/mocha/mocha.trx", C::ours, {6, 3, 1, 2, 0},
         "the run's counters: 6 total, 3 passed, 2 failed, 1 pending", nullptr},
    };
}

// The counts {1, 0, 0, 0, 1} have two meanings here: a file that fails as a whole, and a file
// whose single case is errored, as in timewarpinc.xml. Only the last field tells them apart, as it
// is null for a file that is read. For NUnit-issue44527.xml the 144 failures split into 133
// errored and 11 failed, and with 6 passed that gives 150.
std::vector<ResultsFile> nunitFiles() {
    return {
        {"corpus/tests/nunit/mstest/clicketyclackety.xml", C::ours, {1, 0, 0, 0, 1},
         "its root is a lone `test-suite` element, not a document root NUnit writes (`test-run` or "
         "`test-results`): the file is not recognised, where the other tool reads its 23 cases",
         "Unknown root element."},
        {"corpus/tests/nunit/mstest/pickles.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/mstest/timewarpinc.xml", C::ours, {1, 0, 0, 0, 1},
         "its one case is result=\"Failed\" label=\"Error\" (an exception, not an assertion): errored here, "
         "failed there", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-correct.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-correct2.xml", C::runs, {},
         "35 parameterised cases repeat a name within their fixture: each is a case of its own (numbered), so "
         "we match their runs, not their tests counted once by name", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-correct3.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-failure.xml", C::tests, {},
         "NUnit 2.2 writes no suite types and no results, only executed and success flags", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-healthReport.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-ignored.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-issue1077.xml", C::tests, {},
         "IEUnit writes the flags in lower case (executed='true' success='true')", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-issue17521.xml", C::ours, {1, 0, 0, 0, 1},
         "truncated inside a CDATA section: the file fails with the parser's line", "XML error at line 33"},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-issue33493.xml", C::tests, {},
         "an \"Inconclusive\" case is skipped in both (their runs count it as passed)", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-issue44527.xml", C::ours, {150, 6, 0, 11, 133},
         "133 of their 144 failures are result=\"Failed\" label=\"Error\" (exceptions): errored here", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-issue47367.xml", C::ours, {1, 0, 0, 0, 1},
         "not well-formed: the file fails with the parser's line", "XML error at line 5"},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-issue48478.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-issue50162.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-issue5674.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-issue6353.xml", C::tests, {},
         "NUnit 2.5 without success flags: a case that ran passed unless it holds a failure", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-multinamespace.xml", C::tests, {},
         "one case says success=\"Turue\": it ran and holds no failure, so it passed, as there", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-sec1752-file.xml", C::ours, {1, 0, 0, 0, 1},
         "its message is an external entity naming a local file: external entities are never read, so the "
         "file fails, where the other tool reads its 2 cases", "XML error at line 17"},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-sec1752-https.xml", C::ours, {1, 0, 0, 0, 1},
         "as NUnit-sec1752-file.xml, with an entity naming a web address that is never fetched",
         "XML error at line 17"},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit-simple.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnit.xml", C::tests, {}, "", nullptr},
        {"corpus/tests/nunit/nunit3/jenkins/NUnitUnicode.xml", C::tests, {}, "", nullptr},
        {"nunit/jest/jest-nunit.xml", C::ours, {7, 3, 0, 4, 0},
         "the root claims 8 tests, 3 failures, 1 skipped: the reporter writes no test-case for the skipped "
         "test and writes the todo test as a failure", nullptr},
    };
}

// The cases each producer wrote; the reason says how they compare with the producer's own
// totals or with the corpus's reading of the file.
std::vector<ResultsFile> xunitFiles() {
    // Every row states its own counts, even where they equal the corpus's, so no record is read
    // for this family. An assembly without tests gives zeros throughout, unlike an unreadable
    // file, which gives one errored case. For fixie.xml the 7 cases are 3 passed, 1 not applicable
    // and 3 failed.
    return {
        {"corpus/tests/xunit/mstest/fixie.xml", C::ours, {7, 3, 1, 3, 0},
         "the corpus's runs; its 5 tests group runs by method", nullptr},
        {"corpus/tests/xunit/mstest/pickles.xml", C::ours, {4, 3, 0, 1, 0},
         "the corpus's runs; its 3 tests group runs by method", nullptr},
        {"corpus/tests/xunit/mstest/jenkinsci/testcase1.xml", C::ours, {3, 1, 1, 1, 0}, "the corpus's tests and runs",
         nullptr},
        {"corpus/tests/xunit/mstest/jenkinsci/testcase2.xml", C::ours, {1, 1, 0, 0, 0},
         "the corpus's tests; its 3 runs are the assembly's totals, the file holds one test", nullptr},
        {"corpus/tests/xunit/mstest/jenkinsci/testcase3.xml", C::ours, {3, 1, 1, 1, 0}, "the corpus's tests and runs",
         nullptr},
        {"corpus/tests/xunit/mstest/jenkinsci/testcase4.xml", C::ours, {0, 0, 0, 0, 0}, "an assembly without tests",
         nullptr},
        {"corpus/tests/xunit/mstest/jenkinsci/testcase5.xml", C::ours, {5, 5, 0, 0, 0}, "the corpus's tests and runs",
         nullptr},
        {"corpus/tests/xunit/mstest/jenkinsci/testcase6.xml", C::ours, {1, 0, 0, 1, 0}, "the corpus's tests and runs",
         nullptr},
        {"xunit/mocha/mocha.xml", C::ours, {5, 3, 0, 2, 0}, "the assembly's totals", nullptr},
        {"xunit/jest/jest.xml", C::ours, {6, 3, 2, 1, 0},
         "the assembly's totals count the skipped test but not the todo test, which is not_applicable here too",
         nullptr},
    };
}

// The path of a dashboard holds a tag folder, so it is looked up on disk and not written out. The
// lookup runs once, when the table is first used, so the files must be in place by then.
std::vector<ResultsFile> ctestFiles() {
    // CTest counts 7 failed where we separate the 3 that could not run, leaving 4 failed and 3
    // errored: 3 + 2 + 4 + 3 = 12.
    const char* why =
        "CTest's summary: 3 passed, 7 failed (3 of them could not run: errored here), 2 did not run "
        "(disabled, skipped by return code)";
    std::vector<ResultsFile> files;
    // Both builds share one set of counts, so the compressed and the plain form of the output must
    // read alike. Where no dashboard is found the row's name is empty, and expectEveryFileListed
    // reports it as a row whose file is not there.
    for (const char* build : {"compressed", "plain"})
        files.push_back(
            {ctestDashboardFile(build).lexically_relative(testDataDir()).string(), C::ours, {12, 3, 2, 4, 3}, why, nullptr});
    return files;
}

// Every ResultFormat needs an entry here, because the callers use at(), which throws for a format
// without one. A new reader family therefore starts with a row in this map.
const std::map<ResultFormat, Family>& table() {
    // Built on the first call and kept until the program ends, so callers may hold references into
    // it. The order of the families here does not matter, as the map sorts by format and
    // resultFiles follows the order its caller asks for.
    static const std::map<ResultFormat, Family> families = {
        {F::junit, {{"junit", "corpus/tests/junit-xml"}, junitFiles()}},
        {F::trx, {{"corpus/tests/trx", "trx"}, trxFiles()}},
        {F::nunit, {{"corpus/tests/nunit", "nunit"}, nunitFiles()}},
        {F::xunit, {{"corpus/tests/xunit", "xunit"}, xunitFiles()}},
        {F::ctest, {{"ctest"}, ctestFiles()}},
        {F::moduleResult,
         {{"module_result"},
          {{"module_result/test_result.xml", C::ours, {6, 2, 1, 1, 2},
            "two modules: a timed-out test and one that did not run to completion are errored", nullptr}}}},
    };
    return families;
}

// The report files below a folder of tests/data, relative to tests/data; what npm installs
// beside a producer (node_modules) is none of ours.
std::vector<std::string> reportFilesBelow(const std::string& folder) {
    std::vector<std::string> found;
    const fs::path data = testDataDir();
    // A folder that does not exist makes the iterator throw, which fails the test that asked; a
    // folder without report files only gives an empty list, which the caller checks for.
    for (fs::recursive_directory_iterator it(data / folder), end; it != end; ++it) {
        if (it->path().filename() == "node_modules") {
            // This has to be called before the loop's increment, which is the step that would
            // enter the folder. The `continue` alone would skip the folder's own entry but still
            // walk everything in it.
            it.disable_recursion_pending();
            continue;
        }
        // The comparison is exact, so an extension in capitals is not taken for a report. Other
        // files beside the reports, such as the script that regenerates them, need no row.
        const fs::path extension = it->path().extension();
        // The name comes out as in the rows, for example "trx/jest/jest.trx", with no trace of
        // where the source tree lies.
        if (extension == ".xml" || extension == ".trx") found.push_back(it->path().lexically_relative(data).string());
    }
    // The order is whatever the file system gives, so a caller that compares must sort first.
    return found;
}

}  // namespace

// Normalising removes "." and ".." parts, which matters because lexically_relative compares paths
// element by element without asking the disk: a leftover ".." would spoil the relative names built
// from this folder.
fs::path testDataDir() { return fs::absolute(fs::path(VX_TEST_DATA_DIR)).lexically_normal(); }

fs::path ResultsFile::path() const { return testDataDir() / file; }

std::vector<ResultsFile> resultFiles(std::initializer_list<ResultFormat> formats) {
    std::vector<ResultsFile> files;
    for (const ResultFormat format : formats) {
        // A reference is enough, since the table outlives the call; the rows are copied into the
        // result, so callers may change what they get. A format named twice gives its rows twice.
        const std::vector<ResultsFile>& rows = table().at(format).files;
        files.insert(files.end(), rows.begin(), rows.end());
    }
    return files;
}

// For a file that compares as `ours` the row itself is the answer. For the others the record kept
// for the file is read on each call, by its "tests" or its "runs" figure.
CaseCounts expectedCounts(const ResultsFile& entry) {
    if (entry.compare == CorpusCompare::ours) return entry.ours;
    return recordedCounts(entry.path(), entry.compare == CorpusCompare::tests ? "tests" : "runs");
}

// Compares two sorted lists of names in both directions, so a new file without a row and a row
// without a file both fail. The failures do not stop the test, so one run names every mismatch.
void expectEveryFileListed(std::initializer_list<ResultFormat> formats) {
    std::vector<std::string> listed, present;
    for (const ResultsFile& file : resultFiles(formats)) listed.push_back(file.file);
    for (const ResultFormat format : formats)
        for (const std::string& folder : table().at(format).folders) {
            const std::vector<std::string> found = reportFilesBelow(folder);
            // Without this check a folder that lost its reports together with its rows would pass,
            // because two empty lists agree.
            EXPECT_FALSE(found.empty()) << "no report file below " << folder;
            present.insert(present.end(), found.begin(), found.end());
        }
    // std::set_difference requires both ranges sorted by the same order; on unsorted lists its
    // result means nothing.
    std::sort(listed.begin(), listed.end());
    std::sort(present.begin(), present.end());
    std::vector<std::string> unlisted, absent;
    // Copies count: with files a, b, c present and rows a, b, b, the first difference is c, the
    // file without a row, and the second is one b, the surplus row. That is why the second message
    // names both possible causes.
    std::set_difference(present.begin(), present.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
    std::set_difference(listed.begin(), listed.end(), present.begin(), present.end(), std::back_inserter(absent));
    for (const std::string& file : unlisted) ADD_FAILURE() << file << ": a report file that no row lists";
    for (const std::string& file : absent) ADD_FAILURE() << file << ": a row whose file is not there, or a second row";
}

fs::path ctestDashboardFile(const std::string& build) {
    const fs::path testing = testDataDir() / "ctest" / build / "Testing";
    // The check comes first because a directory_iterator on a missing folder throws, while the
    // callers are promised an empty path.
    if (fs::is_directory(testing))
        for (const fs::directory_entry& tag : fs::directory_iterator(testing))
            if (fs::exists(tag.path() / "Test.xml")) return tag.path() / "Test.xml";
    return {};
}

}  // namespace vxtest
