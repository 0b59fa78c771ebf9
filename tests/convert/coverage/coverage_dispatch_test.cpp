// Which real coverage files the dispatch reads, and which it refuses: formats we do not read
// (NCover, PartCover, mprof) and files that hold several reports under a "root" element.
#include "coverage_reading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns the outcome into text that a table can hold: the message of a refused file, or an empty
// string for one that was read. The converted report is thrown away, so an empty result says
// nothing about its figures.
std::string errorOf(const std::string& file) {
    try {
        vxtest::convertFile(vxtest::kCoverageCorpus + "/" + file);
    } catch (const zol::ErrorBase& error) {
        // Only the converter's own error type is caught; another exception leaves the function and
        // fails the test.
        return error.what();
    }
    return "";
}

// The first eight rows are refused, all with the same message about the root element, and the rest
// must convert without an error.
TEST(CoverageDispatch, CorpusFormatsReadOrRefused) {
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"CSharp/Reports/NCover1.5.8.xml", "Unknown root element."},
        {"CSharp/Reports/MultiNCover1.5.8.xml", "Unknown root element."},
        {"CSharp/Reports/Partcover2.2.xml", "Unknown root element."},
        {"CSharp/Reports/Partcover2.3.xml", "Unknown root element."},
        {"CSharp/Reports/Partcover4.0.10620.xml", "Unknown root element."},
        {"CSharp/Reports/mprof-report.xml", "Unknown root element."},
        {"CSharp/Reports/MultiOpenCover.xml", "Unknown root element."},
        {"Scala/Reports/scoverage.xml", "Unknown root element."},
        {"Java/Reports/JaCoCo0.7.7.xml", ""},
        {"Java/Reports/Cobertura2.1.1-MultiSource.xml", ""},
        {"CSharp/Reports/Cobertura_altcover.xml", ""},
        {"CSharp/Reports/Cobertura_dotnettest_old.xml", ""},
        {"CSharp/Reports/OpenCover_altcover.xml", ""},
        {"CSharp/Reports/OpenCoverWithTrackedMethods.xml", ""},
        {"CSharp/Reports/OpenCoverWithEmbeddedSource.xml", ""},
        {"CSharp/Reports/VisualStudio2012.coveragexml", ""},
        {"CSharp/Reports/VisualStudio2013.coveragexml", ""},
        {"CSharp/Reports/VisualStudio2022.coveragexml", ""},
        {"FSharp/Reports/OpenCover.xml", ""},
        {"FSharp/Reports/VisualStudio2010.coveragexml", ""},
        {"FSharp/Reports/VisualStudio2013.coveragexml", ""},
        {"FSharp/Reports/DynamicCodeCoverage.xml", ""},
        {"Other/Cobertura_Istanbul.xml", ""},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists every file that changed
    // sides. The std::string on the left makes this a comparison of text, not of pointers.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.file), c.error) << c.file;
}

}  // namespace
