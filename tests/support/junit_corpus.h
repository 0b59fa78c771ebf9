// The JUnit files of the shared report corpus and the cases each should give here: the counts of
// another tool's reading (the `.results.json` beside each file) where the two models agree, our
// own counts with the reason where they do not, and the files that are not JUnit at all.
#pragma once

#include <boost/filesystem/path.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace zol::reporter {
class Suite;
}

namespace vxtest {

// Cases by status; "skipped" is not_applicable here.
struct CaseCounts {
    long total = 0, passed = 0, skipped = 0, failed = 0, errored = 0;
    bool operator==(const CaseCounts&) const = default;
    CaseCounts& operator+=(const CaseCounts& other);
};

std::ostream& operator<<(std::ostream& out, const CaseCounts& counts);

// Adds one case of the status word ("passed", "not_applicable", "failed", "errored"); false for
// any other word, which no JUnit file should give.
bool countCase(CaseCounts& counts, const std::string& status);

// Every case below the suite.
CaseCounts countCases(const zol::reporter::Suite& suite);

// The other tool's counts of a corpus file, from the `.results.json` beside it: `kind` "tests"
// (each test once, by name) or "runs" (each test element).
CaseCounts recordedCounts(const boost::filesystem::path& xml, const std::string& kind);

// The folder of JUnit files in the corpus, absolute and normal.
boost::filesystem::path junitCorpusDir();

// Which counts a file is checked against: the other reading's "tests" (each test once, by name)
// or "runs" (each testcase element), or our own.
enum class CorpusCompare { tests, runs, ours };

struct JUnitCorpusFile {
    const char* file;  // relative to junitCorpusDir()
    CorpusCompare compare;
    CaseCounts ours;   // only for CorpusCompare::ours
    const char* why;   // why the counts compared are the right ones
};

const std::vector<JUnitCorpusFile>& junitCorpusFiles();

// The counts the file should give here.
CaseCounts expectedCounts(const JUnitCorpusFile& entry);

// A file of the folder that is not JUnit, and the text its reading fails with.
struct NotJUnitFile {
    const char* file;
    const char* messageStart;
};

const std::vector<NotJUnitFile>& notJUnitCorpusFiles();

}  // namespace vxtest
