// The TRX and NUnit files the tests read (real producer files of the corpus and of
// tests/data) and the cases each should give, with the reason wherever our counts differ from
// the other tool's reading that the corpus keeps beside each file.
#pragma once

#include "support/junit_corpus.h"

#include <boost/filesystem/path.hpp>

#include <ostream>

#include <string>
#include <vector>

namespace vxtest {

struct ResultsFile {
    const char* file;          // relative to testDataDir()
    CorpusCompare compare;     // their "tests" or "runs", or `ours`
    CaseCounts ours;           // for CorpusCompare::ours
    const char* why;           // why the counts compared are the right ones
    const char* errorStart;    // the start of the error that fails the file, or null
};

inline void PrintTo(const ResultsFile& file, std::ostream* out) { *out << file.file; }

// tests/data, absolute and normal.
boost::filesystem::path testDataDir();

// The TRX files and the NUnit files, each the corpus's first, then those made here.
const std::vector<ResultsFile>& trxFiles();
const std::vector<ResultsFile>& nunitFiles();

// The counts the file should give; a file that fails gives one errored case under "~invalid~".
CaseCounts expectedCounts(const ResultsFile& entry);

}  // namespace vxtest
