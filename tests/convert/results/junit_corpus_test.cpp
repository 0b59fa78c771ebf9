// Every JUnit file of the shared corpus, read whole; our case counts against the counts that the
// corpus's `.results.json` files hold (another tool's reading of the same files).
#include "junit_reading.h"

#include "support/junit_corpus.h"
#include "support/results_corpus.h"
#include "system/error.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <map>

namespace {

namespace fs = boost::filesystem;

const fs::path kCorpus = vxtest::junitCorpusDir();

TEST(JUnitCorpus, CaseCountsMatchTheOtherReading) {
    for (const vxtest::JUnitCorpusFile& entry : vxtest::junitCorpusFiles()) {
        const vxtest::CaseCounts ours = vxtest::countCases(*vxtest::convertFile((kCorpus / entry.file).string()));
        // The counts are compared file by file without stopping, so one run lists all the files
        // that differ. The reason is a C string: its first character is the terminator when there
        // is none, and the colon is then left out.
        EXPECT_EQ(ours, vxtest::expectedCounts(entry)) << entry.file << (*entry.why ? ": " : "") << entry.why;
    }
}

TEST(JUnitCorpus, ProducersAreRecognised) {
    // An empty producer is a valid result: that file is still read, and only its origin stays
    // open.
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
    for (const auto& [file, message] : vxtest::notJUnitCorpusFiles()) {
        try {
            vxtest::convertFile((kCorpus / file).string());
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the remaining files.
            ADD_FAILURE() << file << " was read";
        } catch (const zol::ErrorBase& error) {
            // Only the start of the message is compared, so details may follow it. An exception of
            // another type is not caught here and fails the test.
            EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
        }
    }
}

TEST(JUnitCorpus, EveryFileIsChecked) { vxtest::expectEveryFileListed({vxtest::ResultFormat::junit}); }

}  // namespace
