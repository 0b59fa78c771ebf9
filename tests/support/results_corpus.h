// The real test-result files the tests read and push, in one table over every reader family:
// the files of the shared corpus and those made here by real producers (all below tests/data),
// the cases each should give, with the reason wherever our counts differ from the producer's
// totals or from the other tool's reading that the corpus keeps beside each file, and the error
// a file that cannot be read fails with. One check holds the table to the files of its folders.
#pragma once

#include "support/junit_corpus.h"

#include <boost/filesystem/path.hpp>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace vxtest {

// The reader families, each with its folders below tests/data (the corpus's and ours).
enum class ResultFormat { junit, trx, nunit, xunit, ctest, moduleResult };

struct ResultsFile {
    std::string file;        // relative to testDataDir()
    CorpusCompare compare;   // their "tests" or "runs", or `ours`
    CaseCounts ours;         // for CorpusCompare::ours
    const char* why;         // why the counts compared are the right ones
    const char* errorStart;  // the start of the error that fails the file, or null

    boost::filesystem::path path() const;
};

inline void PrintTo(const ResultsFile& file, std::ostream* out) { *out << file.file; }

// tests/data, absolute and normal.
boost::filesystem::path testDataDir();

// The files of the families, each family's in the order of the table: the corpus's first, then
// those made here.
std::vector<ResultsFile> resultFiles(std::initializer_list<ResultFormat> formats);

// The counts the file should give; a file that fails gives one errored case under "~invalid~".
CaseCounts expectedCounts(const ResultsFile& entry);

// Fails for every report file (".xml", ".trx") below the families' folders that the table does
// not list, every listed file that is not there, and every folder that holds none.
void expectEveryFileListed(std::initializer_list<ResultFormat> formats);

// Testing/<tag>/Test.xml of a CTest build folder under tests/data/ctest ("plain", "compressed");
// empty when there is none.
boost::filesystem::path ctestDashboardFile(const std::string& build);

}  // namespace vxtest
