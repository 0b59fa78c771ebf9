// Metric CSV files named in an entry's metadata, read into a suite's custom data.
#include "report/suite.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

using namespace zol::reporter;

namespace {

class MetricFiles : public ::testing::Test {
protected:
    vxtest::TempDir dir;
    Suite suite{"s"};

    std::string file(const std::string& name, const std::string& content)
    {
        return dir.write(name, content).string();
    }
};

TEST_F(MetricFiles, SpecificationWithDescription)
{
    const std::string path = file("data/perf.csv", "Build time, 93.5\r\nTests,120\n");
    suite.setMetricsFromCsv(path + " : Performance");
    EXPECT_EQ(suite.custom_data, (std::map<std::string, std::string>{
                                     {"Build time", " 93.5"}, {"Tests", "120"}, {"metrics", "Build time, Tests, "}}));
    EXPECT_EQ(suite.description, "Performance");
}

TEST_F(MetricFiles, LinesAndTheirNames)
{
    const std::string path = file("m.csv", "12,13\n-4\n\n   \n,5\nLabel\n1.5e3, x\nTests,1\nTests,2\n");
    suite.setMetricsFromCsv(path);
    EXPECT_EQ(suite.custom_data, (std::map<std::string, std::string>{
                                     {"metric-1", "12,13"},
                                     {"metric-2", "-4"},
                                     {"metric-3", ",5"},
                                     {"Label", ""},
                                     {"1.5e3", " x"},
                                     {"Tests", "2"},
                                     {"metrics", "metric-1, metric-2, metric-3, Label, 1.5e3, Tests, Tests, "}}));
    EXPECT_EQ(suite.description, "");
}

// Spreadsheet programs begin a CSV text with a byte-order mark; it is no part of the first name.
TEST_F(MetricFiles, AByteOrderMarkIsNoPartOfTheFirstName)
{
    suite.setMetricsFromCsv(file("m.csv", "\xEF\xBB\xBF" "Build time,93\r\nTests,120\n"));
    EXPECT_EQ(suite.custom_data, (std::map<std::string, std::string>{
                                     {"Build time", "93"}, {"Tests", "120"}, {"metrics", "Build time, Tests, "}}));
}

TEST_F(MetricFiles, BlankLinesAreNotNumbered)
{
    suite.setMetricsFromCsv(file("m.csv", "\n7\n"));
    EXPECT_EQ(suite.custom_data.at("metric-1"), "7");
}

TEST_F(MetricFiles, SpecificationsThatNameNoCsvFile)
{
    const std::string upper = file("m.CSV", "a,1\n");
    suite.setMetricsFromCsv(upper + ":desc");
    EXPECT_EQ(suite.description, upper + ":desc");
    EXPECT_TRUE(suite.custom_data.empty());

    suite.setMetricsFromCsv("just a description");
    EXPECT_EQ(suite.description, "just a description");
    EXPECT_TRUE(suite.custom_data.empty());

    suite.setMetricsFromCsv("");
    EXPECT_EQ(suite.description, "just a description");
}

TEST_F(MetricFiles, MissingFileOrFolderIsMarkedInvalid)
{
    const std::string missing = (dir.path() / "missing.csv").string();
    suite.setMetricsFromCsv(missing + ": x");
    EXPECT_EQ(suite.custom_data, (std::map<std::string, std::string>{{"__VX_invalid", missing}}));
    EXPECT_EQ(suite.description, missing + ": x");

    Suite other("o");
    boost::filesystem::create_directories(dir.path() / "folder.csv");
    other.setMetricsFromCsv((dir.path() / "folder.csv").string());
    EXPECT_EQ(other.custom_data.at("__VX_invalid"), (dir.path() / "folder.csv").string());
}

TEST_F(MetricFiles, FifoIsMarkedInvalidWithoutBeingOpened)
{
    const std::string fifo = (dir.path() / "pipe.csv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    suite.setMetricsFromCsv(fifo);
    EXPECT_EQ(suite.custom_data.at("__VX_invalid"), fifo);
}

TEST_F(MetricFiles, EmptyFileWritesNothingButTheDescription)
{
    suite.setMetricsFromCsv(file("empty.csv", "") + ":Nothing yet");
    EXPECT_TRUE(suite.custom_data.empty());
    EXPECT_EQ(suite.description, "Nothing yet");
}

TEST_F(MetricFiles, ReservedNamesAreDroppedWithAWarning)
{
    suite.custom_data["sa_issues"] = "1, 2, 3";
    const std::string path =
        file("m.csv", "sa_issues,0\nmetrics,x\n__VX_invalid,y\ncov_lines,9\ncc_stats,1\nlink_coverage,u\nSpeed,3\n");
    ::testing::internal::CaptureStdout();
    suite.setMetricsFromCsv(path);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(suite.custom_data, (std::map<std::string, std::string>{
                                     {"sa_issues", "1, 2, 3"}, {"Speed", "3"}, {"metrics", "Speed, "}}));
    EXPECT_NE(out.find("Warning: "), std::string::npos);
    EXPECT_NE(out.find("\"sa_issues\""), std::string::npos);
    EXPECT_NE(out.find("\"link_coverage\""), std::string::npos);
    EXPECT_NE(out.find(path), std::string::npos);
}

TEST(Metrics, ReservedKeys)
{
    for (const char* key : {"__VX_metadata", "sa_issues", "cc_stats", "metrics", "link_coverage", "cov_lines"})
        EXPECT_TRUE(isReservedCustomDataKey(key)) << key;
    for (const char* key : {"Metrics", "coverage", "sa_issues2", "my_cov_", "__vx_x", ""})
        EXPECT_FALSE(isReservedCustomDataKey(key)) << key;
}

TEST(Metrics, EmptyListWritesNothing)
{
    Suite suite("s");
    suite.custom_data["metrics"] = "cov_lines, ";
    suite.setMetrics({});
    EXPECT_EQ(suite.custom_data.at("metrics"), "cov_lines, ");
}

}  // namespace
