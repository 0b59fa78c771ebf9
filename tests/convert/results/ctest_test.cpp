// The CTest reader on CTest's own dashboard results (tests/data/ctest, made by regenerate.sh
// there), then on small documents for what that project does not write.
#include "convert/results/ctest.h"
#include "results_reading.h"

#include "report/fake_clock.h"
#include "support/results_corpus.h"
#include "support/scoped_cwd.h"
#include "xml/xml_text.h"

#include <boost/filesystem/operations.hpp>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/zlib.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <xercesc/util/Base64.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using zol::reporter::Case;
using zol::reporter::CaseStatus;
using zol::reporter::Suite;
using Cases = std::vector<std::string>;

// Made absolute when the program starts, so a test that later moves to another working folder can
// still hand it over as the source root.
const fs::path kData = fs::absolute(fs::path(VX_TEST_DATA_DIR) / "ctest").lexically_normal();

using vxtest::ctestDashboardFile;

// The project's tests, as ctest -T Test reports them (the site is this machine, "vm").
const Cases kProjectCases{
    "vm/passes passed",          "vm/fails failed",          "vm/crashes failed",
    "vm/times_out failed",       "vm/disabled not_applicable", "vm/skips not_applicable",
    "vm/missing errored",        "vm/needs_file errored",    "vm/prepares failed",
    "vm/uses_prepared errored",  "vm/prints_a_lot passed",   "vm | sub/sub_passes passed",
};

// The parameter is the form of the results file, given to ctestDashboardFile; each test of the
// fixture must hold for both forms with the same expected values.
class CTestDashboard : public testing::TestWithParam<const char*> {};

TEST_P(CTestDashboard, GivesEveryTestWithTheStatusCTestCounts) {
    // CTest's own summary of this run: 3 passed; failed: fails, crashes, times_out, prepares
    // and, not run for a fault, missing, needs_file, uses_prepared; not run: disabled, skips.
    const auto report = vxtest::convertFile(ctestDashboardFile(GetParam()).string());
    // Ordered lists are compared, so a lost, doubled or moved case fails here as well as a wrong
    // status. No source root is passed, so the site's suites stand at the top with no folder
    // suites around them.
    EXPECT_EQ(vxtest::caseList(*report), kProjectCases);
}

TEST_P(CTestDashboard, ReadsMeasurementsAsSecondsAndAnnotations) {
    const auto report = vxtest::convertFile(ctestDashboardFile(GetParam()).string());
    // The list in braces is the path of suite names from the top down, and the case name comes
    // after it.
    const Case& timesOut = vxtest::caseAt(*report, {"vm"}, "times_out");
    EXPECT_TRUE(timesOut.duration_fixed);
    // Durations are held in milliseconds: a test stopped at its limit of 1 s gives about 1000. The
    // lower bound leaves some slack, and a value left in seconds, about 1, would fail it.
    EXPECT_GE(timesOut.duration, 900.0);  // the test's limit is one second
    EXPECT_LT(timesOut.duration, 5000.0);
    EXPECT_EQ(vxtest::annotationOf(timesOut, "Exit Code").description, "Timeout");

    const Case& fails = vxtest::caseAt(*report, {"vm"}, "fails");
    // Above zero shows that the measured time was taken over; a test that only echoes a word and
    // exits stays far below the bound on the next line.
    EXPECT_GT(fails.duration, 0.0);
    EXPECT_LT(fails.duration, 900.0);
    EXPECT_EQ(vxtest::annotationOf(fails, "Exit Code").description, "Failed");
    EXPECT_EQ(vxtest::annotationOf(fails, "Exit Value").description, "3");
    // An ampersand cannot stand bare in XML text, so this also checks that the value arrives
    // decoded.
    EXPECT_EQ(vxtest::annotationOf(fails, "Command Line").description, R"(/usr/bin/sh "-c" "echo broken >&2; exit 3")");
    const auto& output = vxtest::annotationOf(fails, "system-out");
    // The test writes to standard error, and the text is still expected under "system-out". The
    // line feed that echo adds is not part of the content.
    EXPECT_EQ(vxtest::contentOf(output), "broken");
    EXPECT_EQ(output.mime_type, "text/plain");
    EXPECT_EQ(vxtest::annotationOf(vxtest::caseAt(*report, {"vm"}, "crashes"), "Exit Code").description, "SEGFAULT");
    // A test that never started still has output: the message saying why it could not be started.
    EXPECT_EQ(vxtest::contentOf(vxtest::annotationOf(vxtest::caseAt(*report, {"vm"}, "missing"), "system-out")),
              "Unable to find executable: no-such-program-here");
}

TEST_P(CTestDashboard, DescribesEachSuiteByTheSite) {
    const auto report = vxtest::convertFile(ctestDashboardFile(GetParam()).string());
    // Both suites come from the same site, so both must carry the full description, not only the
    // first one made.
    for (const Suite* suite : {&vxtest::suiteAt(*report, {"vm"}), &vxtest::suiteAt(*report, {"vm | sub"})}) {
        EXPECT_EQ(suite->effectiveType(), zol::reporter::SuiteType::automatic);
        EXPECT_EQ(suite->runner, "vm");
        // A search backwards from position 0 can match only at the start, so this tests a prefix:
        // a start left at 1970 would fail.
        EXPECT_NE(suite->start_time.rfind("20", 0), std::string::npos) << suite->start_time;
        const auto& context = vxtest::annotationOf(*suite, "Context");
        // The description is the site's BuildStamp, which also holds the time of the run, so only
        // its fixed part is compared.
        EXPECT_NE(context.description.find("-Experimental"), std::string::npos) << context.description;
        EXPECT_TRUE(context.hasComment("Hostname", "vm"));
        EXPECT_TRUE(context.hasComment("Generator", "ctest-3.25.1"));
        EXPECT_EQ(context.comments.objectCount(), 23u);  // one per attribute of Site
        for (const zol::reporter::ReportObject* object : suite->children) {
            // The children are held by their base type, so the cast picks out the cases, and each
            // must have taken over the start of its suite.
            if (const auto* testCase = dynamic_cast<const Case*>(object)) {
                EXPECT_EQ(testCase->start_time, suite->start_time);
            }
        }
    }
}

// Runs each test of the fixture once per form, so the way CTest stored the output cannot change
// what is reported.
INSTANTIATE_TEST_SUITE_P(BothForms, CTestDashboard, testing::Values("compressed", "plain"));

TEST(CTestOutput, CompressedOutputInflatesToWhatThePlainFileHolds) {
    // Both reports are kept in variables because the annotations below are references into them; a
    // temporary report would be gone by the time they are compared.
    const auto compressed = vxtest::convertFile(ctestDashboardFile("compressed").string());
    const auto plain = vxtest::convertFile(ctestDashboardFile("plain").string());
    const auto& inflated = vxtest::annotationOf(vxtest::caseAt(*compressed, {"vm"}, "prints_a_lot"), "system-out");
    const auto& written = vxtest::annotationOf(vxtest::caseAt(*plain, {"vm"}, "prints_a_lot"), "system-out");
    // CTest keeps the first kilobyte of a passed test's output and says so at the end.
    const std::string output = vxtest::contentOf(inflated);
    EXPECT_EQ(output.rfind("1\n2\n3\n", 0), 0u);
    EXPECT_NE(output.find("\n283\n"), std::string::npos);
    EXPECT_NE(output.find("exceeds the threshold of 1024 bytes.]"), std::string::npos);
    // A description appears on compressed output only when there is something to say about it,
    // such as a fault or a cut, so a complete inflation leaves it empty.
    EXPECT_EQ(inflated.description, "");
    // The same text in both files, less the line break that ends the element's text.
    EXPECT_TRUE(output == vxtest::contentOf(written) + "\n");
}

TEST(CTestPaths, AreTakenAgainstTheBuildFolderWhateverTheWorkingFolder) {
    // With the data folder as source root, the build folder "compressed" holds the test folders.
    vxtest::TempDir elsewhere;
    // The new working folder has nothing to do with the data. Were the relative test paths
    // resolved against it, they would fall outside the source root and the folder suites expected
    // below would be missing.
    const vxtest::ScopedWorkingFolder cwd(elsewhere.path());
    const auto report = vxtest::convertFile(ctestDashboardFile("compressed").string(), kData.string());
    const Cases cases = vxtest::caseList(*report);
    // This must stop the test, since front and back of an empty list are undefined.
    ASSERT_EQ(cases.size(), kProjectCases.size());
    EXPECT_EQ(cases.front(), "compressed/vm/passes passed");
    // The path "./sub" counts twice: as the folder "sub" below the build folder, and in the name
    // of the site's suite, "vm | sub".
    EXPECT_EQ(cases.back(), "compressed/sub/vm | sub/sub_passes passed");
}

// --- Small documents ---

std::string site(const std::string& attributes, const std::string& testing) {
    // The attributes follow the tag name directly, so a string that is not empty has to begin with
    // a space.
    return "<Site" + attributes + "><Testing>" + testing + "</Testing></Site>";
}

std::string test(const std::string& status, const std::string& name, const std::string& path,
                 const std::string& results = "") {
    // Nothing is escaped here, so callers must pass text that may stand in XML as it is. This is
    // also what lets the results be passed as ready markup.
    return "<Test Status=\"" + status + "\"><Name>" + name + "</Name><Path>" + path + "</Path><Results>" + results +
           "</Results></Test>";
}

std::string measurement(const std::string& name, const std::string& value, const std::string& valueAttributes = "") {
    // An empty name gives the plain Measurement element, which carries the test's output; with a
    // name it is a NamedMeasurement, such as "Execution Time". The closing tag below has to make
    // the same choice.
    const std::string named = name.empty() ? "<Measurement>" : "<NamedMeasurement name=\"" + name + "\">";
    return named + "<Value" + valueAttributes + ">" + value + "</Value>" +
           (name.empty() ? "</Measurement>" : "</NamedMeasurement>");
}

// The name is the site, " | " and the path without its leading "./" or "/". The path "." adds
// nothing, and a site that is absent, empty or "(empty)" counts as none; if neither part is left,
// the suite is "nameless". The row with "(empty)" needs the raw string delimiter x, because its
// text contains the two characters that would end a plain raw string.
TEST(CTestDocuments, SuiteNamesComeFromSiteAndPath) {
    struct Row {
        const char* siteAttributes;
        const char* path;
        const char* suite;
    } rows[] = {
        {R"( Name="build-host")", "./tests/unit", "build-host | tests/unit"},
        {R"( Name="build-host")", ".", "build-host"},
        {R"x( Name="(empty)")x", "./tests/unit", "tests/unit"},
        {R"( Name="")", "/abs/folder", "abs/folder"},
        {"", "", "nameless"},
    };
    vxtest::TempDir dir;
    for (const Row& row : rows) {
        const auto report = vxtest::convertDocument(dir, site(row.siteAttributes, test("passed", "t", row.path)));
        // The list shows the whole report, so this also checks that no folder suites are added
        // when no source root is given.
        EXPECT_EQ(vxtest::caseList(*report), Cases{std::string(row.suite) + "/t passed"}) << row.path;
    }
    // A missing Path is an error, unlike the path ".", which stands for the top folder.
    EXPECT_EQ(vxtest::conversionError(dir, site("", R"(<Test Status="passed"><Name>t</Name></Test>)")),
              "Test element does not have a path");
}

// The completion text decides what "notrun" means: disabled or skipped is not applicable, and
// other reasons are errors. It does not change "failed", even when it names a missing executable.
// Statuses are matched by case, so "Passed" is as unknown as an empty status, and both give
// not_applicable.
TEST(CTestDocuments, StatusesAndTestsThatCouldNotRun) {
    struct Row {
        const char* status;
        const char* completion;
        CaseStatus expected;
    } rows[] = {
        {"passed", "Completed", CaseStatus::passed},
        {"failed", "Completed", CaseStatus::failed},
        {"failed", "Unable to find executable", CaseStatus::failed},
        {"notrun", "Disabled", CaseStatus::not_applicable},
        {"notrun", "SKIP_RETURN_CODE=77", CaseStatus::not_applicable},
        {"notrun", "SKIP_REGULAR_EXPRESSION_MATCHED", CaseStatus::not_applicable},
        {"notrun", "Unable to find executable", CaseStatus::errored},
        {"notrun", "Required Files Missing", CaseStatus::errored},
        {"notrun", "Fixture dependency failed", CaseStatus::errored},
        {"Passed", "", CaseStatus::not_applicable},
        {"", "", CaseStatus::not_applicable},
    };
    vxtest::TempDir dir;
    for (const Row& row : rows) {
        const auto report = vxtest::convertDocument(
            dir, site("", test(row.status, "t", ".", measurement("Completion Status", row.completion))));
        // No site name and the path "." lead to the suite "nameless", where several of the tests
        // below look for their case too.
        EXPECT_EQ(vxtest::caseAt(*report, {"nameless"}, "t").status, row.expected)
            << row.status << " / " << row.completion;
    }
}

TEST(CTestDocuments, SuitesSharedByFolderAndStartedAtTheTestTime) {
    vxtest::TempDir dir;
    const std::string longValue(300, 'x');
    std::string accents;
    // Each character takes two bytes, so these are 300 characters in 600 bytes; the 256 characters
    // that are kept take 512 bytes.
    for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";  // é
    // The order of the elements matters. "early" makes the suite of ./a before StartTestTime is
    // read, so that suite keeps its first start even when "again" joins it later. The suite of ./b
    // is made afterwards and takes the time.
    const auto report = vxtest::convertDocument(
        dir, site(R"( Name="h" Hostname="localhost" Long=")" + longValue + R"(" Accents=")" + accents + "\"",
                  test("passed", "early", "./a") + "<StartTestTime>1494359009</StartTestTime>" +
                      test("passed", "late", "./b") + test("failed", "again", "./a") +
                      test("passed", "", "./b", measurement("Execution Time", "0.25"))));
    // Tests with the same path share one suite, so "again" stands next to "early" although "late"
    // was read between them. An empty test name becomes "~nameless~".
    EXPECT_EQ(vxtest::caseList(*report), (Cases{"h | a/early passed", "h | a/again failed", "h | b/late passed",
                                                 "h | b/~nameless~ passed"}));
    const Suite& a = vxtest::suiteAt(*report, {"h | a"});
    EXPECT_EQ(a.start_time, "1970-01-01T00:00:00");  // read before StartTestTime
    // The value 1494359009 is in seconds since 1970 and is written out in UTC.
    EXPECT_EQ(vxtest::suiteAt(*report, {"h | b"}).start_time, "2017-05-09T19:43:29");
    EXPECT_EQ(a.runner, "");  // "localhost" names no runner
    EXPECT_EQ(a.annotations.objectCount(), 1u);
    const auto& context = vxtest::annotationOf(a, "Context");
    // One each for Name, Hostname, Long and Accents; Hostname is listed even though "localhost"
    // gives no runner.
    EXPECT_EQ(context.comments.objectCount(), 4u);
    EXPECT_TRUE(context.hasComment("Long", std::string(256, 'x') + "..."));
    // Cut after 256 characters, not bytes: no character is split.
    EXPECT_TRUE(context.hasComment("Accents", accents.substr(0, 512) + "..."));
    const Case& timed = vxtest::caseAt(*report, {"h | b"}, "~nameless~");
    // 0.25 s becomes 250 ms.
    EXPECT_EQ(timed.duration, 250.0);  // seconds, as CTest writes them
    EXPECT_TRUE(timed.duration_fixed);
}

// Each attribute of the site is one comment of every suite's Context, under its name and
// with its own value, in the order of the names, however many the site has.
TEST(CTestDocuments, EverySiteAttributeIsOneContextComment) {
    std::string attributes;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        // Starting at 1000 gives each number four digits, so the order of the names as text is
        // also the order of the numbers.
        const std::string n = std::to_string(1000 + i);
        // The blanks around the value are deliberate: the one in front stays and the two at the
        // end are cut, so A1000 is expected as "A1000= v1000".
        attributes += " A" + n + "=\" v" + n + "  \"";
        expected.push_back("A" + n + "= v" + n);
    }
    attributes += " Hostname=\"runner\" BuildStamp=\"stamp\"";
    // These two sort after all the names that begin with A, and BuildStamp comes before Hostname
    // although the document writes them the other way round.
    expected.push_back("BuildStamp=stamp");
    expected.push_back("Hostname=runner");
    vxtest::TempDir dir;
    const auto report =
        vxtest::convertDocument(dir, site(attributes, test("passed", "t", "./a") + test("passed", "u", "./b")));
    for (const char* folder : {"a", "b"}) {
        const Suite& suite = vxtest::suiteAt(*report, {folder});
        const auto& context = vxtest::annotationOf(suite, "Context");
        std::vector<std::string> comments;
        for (const zol::reporter::ReportObject* comment : context.children)
            comments.push_back(comment->name + "=" + comment->description);
        // The whole list is compared, so a comment that is lost, doubled, out of order or paired
        // with another attribute's value fails.
        EXPECT_EQ(comments, expected) << folder;
        // BuildStamp and Hostname serve as description and runner in addition to being comments,
        // not instead of it.
        EXPECT_EQ(context.description, "stamp");
        EXPECT_EQ(suite.runner, "runner");
    }
}

TEST(CTestDocuments, PathsOfAFileOutsideTestingAreTakenAgainstItsFolder) {
    vxtest::TempDir dir;
    const std::string xml = site("", test("passed", "t", "./sub"));
    const fs::path root = dir.path();
    // For a file below Testing, the build folder is the one that holds Testing, here "b". The path
    // ./sub is then b/sub below the source root, which gives the suites b and sub, and the last
    // "sub" is the site's suite.
    EXPECT_EQ(vxtest::caseList(*vxtest::convertDocument(dir, xml, "b/Testing/tag/Test.xml", root.string())),
              Cases{"b/sub/sub/t passed"});
    // Without a Testing folder above it, the file's own folder takes the place of the build
    // folder, so ./sub becomes reports/sub.
    EXPECT_EQ(vxtest::caseList(*vxtest::convertDocument(dir, xml, "reports/Test.xml", root.string())),
              Cases{"reports/sub/sub/t passed"});
    // A folder outside the source root places nothing.
    fs::create_directories(root / "other");
    // The file lies in "r", beside "other" and not below it, so only the suite named after the
    // path is left.
    EXPECT_EQ(vxtest::caseList(*vxtest::convertDocument(dir, xml, "r/Test.xml", (root / "other").string())),
              Cases{"sub/t passed"});
}

// Folder suites come from the normalised path below the source root, so src/lib/../inc gives src
// and inc. The site's suite keeps the path as written, less the leading slash. A path equal to the
// source root has no folder below it and adds none.
TEST(CTestDocuments, AbsolutePathsStandAsTheyAre) {
    vxtest::TempDir dir;
    const fs::path root = dir.path() / "proj";
    fs::create_directories(root);
    // This folder is not created, so the path has to be placed from its text, without needing it
    // on disk.
    const std::string inside = (root / "src/lib").string();
    const struct {
        std::string path;
        Cases cases;
    } rows[] = {
        {inside, {"src/lib/" + inside.substr(1) + "/t passed"}},
        {inside + "/../inc", {"src/inc/" + inside.substr(1) + "/../inc/t passed"}},
        {"/usr/share", {"usr/share/t passed"}},  // outside the source root: no folders
        {root.string(), {root.string().substr(1) + "/t passed"}},
        {"./sub", {"b/sub/sub/t passed"}},  // relative: below the build folder
    };
    for (const auto& row : rows) {
        const auto report =
            vxtest::convertDocument(dir, site("", test("passed", "t", row.path)), "proj/b/Testing/tag/Test.xml",
                                    root.string());
        EXPECT_EQ(vxtest::caseList(*report), row.cases) << row.path;
    }
}

// Seconds times 1000 must stay finite: 1e305 gives 1e308, which a double can hold, while 1e306
// would give 1e309, which it cannot. Such a value counts as 0, as do a negative time and a number
// too large to be read at all.
TEST(CTestDocuments, ExecutionTimesInSeconds) {
    const struct {
        const char* text;
        double milliseconds;
    } rows[] = {
        {"0.25", 250},
        {"-1", 0},
        {"1e305", 1e308},
        {"1e306", 0},  // no finite number of milliseconds
        {"1e999", 0},
    };
    vxtest::TempDir dir;
    for (const auto& row : rows) {
        const auto report =
            vxtest::convertDocument(dir, site("", test("passed", "t", ".", measurement("Execution Time", row.text))));
        const Case& testCase = vxtest::caseAt(*report, {"nameless"}, "t");
        EXPECT_EQ(testCase.duration, row.milliseconds) << row.text;
        // The flag is set in each row, including those whose time became 0.
        EXPECT_TRUE(testCase.duration_fixed) << row.text;
    }
}

// 253402300799 is the last second of the year 9999. The next second and the larger values, up to
// the greatest signed and unsigned 64-bit numbers, are ignored rather than wrapped or cut, so the
// suite keeps the start it got from the clock.
TEST(CTestDocuments, StartTimesPastTheCalendarKeepTheSuitesOwn) {
    const FakeClock clock;  // the start every new suite is given
    const struct {
        const char* text;
        const char* start;
    } rows[] = {
        {"1494359009", "2017-05-09T19:43:29"},
        {"253402300799", "9999-12-31T23:59:59"},
        {"253402300800", "2024-05-01T13:45:07"},
        {"12345678901234567", "2024-05-01T13:45:07"},
        {"9223372036854775807", "2024-05-01T13:45:07"},
        {"18446744073709551615", "2024-05-01T13:45:07"},
    };
    vxtest::TempDir dir;
    for (const auto& row : rows) {
        // StartTestTime stands before the test because a suite takes the time that is known when
        // the suite is made.
        const auto report = vxtest::convertDocument(
            dir, site("", std::string("<StartTestTime>") + row.text + "</StartTestTime>" + test("passed", "t", ".")));
        EXPECT_EQ(vxtest::suiteAt(*report, {"nameless"}).start_time, row.start) << row.text;
        EXPECT_EQ(vxtest::caseAt(*report, {"nameless"}, "t").start_time, row.start) << row.text;
    }
}

std::string zlibOf(const std::string& bytes) {
    std::string out;
    boost::iostreams::filtering_ostream stream;
    stream.push(boost::iostreams::zlib_compressor());
    // The string goes in last: a device completes the chain, and only then can data be written
    // through the compressor.
    stream.push(boost::iostreams::back_inserter(out));
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the compressor and writes the end of the stream. Without it the string could
    // be returned while data is still held in the filter.
    boost::iostreams::close(stream);
    return out;
}

std::string base64Of(const std::string& bytes) {
    // Must come before the encoding, because Xerces sets up the memory manager that encode
    // allocates from during this initialisation.
    zol::initializeXmlPlatform();
    XMLSize_t length = 0;
    XMLByte* encoded = xercesc::Base64::encode(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), &length);
    std::string text(reinterpret_cast<const char*>(encoded), length);
    // The encoded buffer belongs to the caller and came from this memory manager, so it goes back
    // there and not to delete. The string above already holds a copy.
    xercesc::XMLPlatformUtils::fgMemoryManager->deallocate(encoded);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Line feeds inside the text stay, but those at its end are removed: reading trims the end of
    // an output, so a value kept as written would otherwise not compare equal.
    return text;
}

// The "system-out" annotation of a test whose output value is `value` with `attributes`.
struct Output {
    std::string content, description;
    // Tells a test without the annotation from one whose annotation is empty.
    bool present = false;
};

Output outputOf(const std::string& value, const std::string& attributes) {
    vxtest::TempDir dir;
    const auto report = vxtest::convertDocument(dir, site("", test("passed", "t", ".", measurement("", value, attributes))));
    const Case& testCase = vxtest::caseAt(*report, {"nameless"}, "t");
    const auto* annotation = testCase.annotations.first("system-out");
    if (!annotation) return {};
    // The strings are copied out, since the report and its annotations are destroyed when this
    // function returns.
    return {vxtest::contentOf(*annotation), annotation->description, true};
}

// The attribute says "gzip", but the data that goes with it in these tests is a zlib stream, as
// zlibOf makes it.
constexpr const char* kCompressed = R"( encoding="base64" compression="gzip")";

TEST(CTestOutput, PlainAndCompressedValues) {
    const Output hello = outputOf(base64Of(zlibOf("hello")), kCompressed);
    EXPECT_EQ(hello.content, "hello");
    EXPECT_EQ(hello.description, "");
    // Only the end is trimmed: the two leading blanks stay. Text that is nothing but white space
    // leaves no annotation at all, as the next check shows.
    EXPECT_EQ(outputOf("  plain text \n", "").content, "  plain text");
    EXPECT_FALSE(outputOf("  \n", "").present);
    // An empty value is no output, not an unreadable stream, so no annotation with a reason
    // appears.
    EXPECT_FALSE(outputOf("", kCompressed).present);
    // Only both attributes mean compressed output.
    const std::string encoded = base64Of(zlibOf("hello"));
    EXPECT_EQ(outputOf(encoded, R"( encoding="base64")").content, encoded);
}

TEST(CTestOutput, UnreadableCompressedOutputIsKeptAsWrittenWithTheReason) {
    // Half of this stream starts with a valid zlib header and then stops, which sets the "cut
    // short" row apart from data that was never a zlib stream.
    const std::string stream = zlibOf(std::string(5000, 'a') + "end");
    struct Row {
        const char* what;
        std::string value;
        const char* reason;
    } rows[] = {
        {"not zlib", base64Of("this is no zlib stream"), "(the data is not a zlib stream)"},
        {"cut short", base64Of(stream.substr(0, stream.size() / 2)), "(the stream ends too early)"},
        {"not Base64", "@@@ not base64 @@@", "(the text is not Base64)"},
    };
    for (const Row& row : rows) {
        const Output output = outputOf(row.value, kCompressed);
        ASSERT_TRUE(output.present) << row.what;
        // The content is the text of the document itself, even for the stream cut short, where
        // some of the output could have been inflated.
        EXPECT_EQ(output.content, row.value) << row.what;
        EXPECT_NE(output.description.find(row.reason), std::string::npos) << row.what << ": " << output.description;
    }
}

TEST(CTestOutput, AnInflateBombKeepsOnlyTheStartOfTheOutput) {
    // About 40 kB of Base64 that would inflate to 40 MB.
    const std::string bomb = base64Of(zlibOf(std::string(zol::kCTestOutputLimit + (8u << 20), '0')));
    // Checks the premise of the test: the document itself must be small for its inflated size to
    // be the problem.
    ASSERT_LT(bomb.size(), 100000u);
    const Output output = outputOf(bomb, kCompressed);
    EXPECT_EQ(output.content.size(), zol::kCTestOutputLimit);
    // Only the zeros that went in may be there; the note about the cut belongs in the description
    // and not in the content.
    EXPECT_TRUE(output.content.find_first_not_of('0') == std::string::npos);
    EXPECT_NE(output.description.find("only its start is kept"), std::string::npos) << output.description;
}

}  // namespace
