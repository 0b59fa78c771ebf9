// The TRX and NUnit files and the case counts they should give.
#include "support/results_corpus.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace vxtest {

fs::path testDataDir() { return fs::absolute(fs::path(VX_TEST_DATA_DIR)).lexically_normal(); }

const std::vector<ResultsFile>& trxFiles() {
    using C = CorpusCompare;
    static const std::vector<ResultsFile> files = {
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
    return files;
}

const std::vector<ResultsFile>& nunitFiles() {
    using C = CorpusCompare;
    static const std::vector<ResultsFile> files = {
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
    return files;
}

CaseCounts expectedCounts(const ResultsFile& entry) {
    if (entry.compare == CorpusCompare::ours) return entry.ours;
    return recordedCounts(testDataDir() / entry.file, entry.compare == CorpusCompare::tests ? "tests" : "runs");
}

}  // namespace vxtest
