// CTest's dashboard results: a suite per site and test folder, a case per test, the site's
// facts on a "Context" annotation, and the measurements and output of each test.
#include "convert/results/ctest.h"

#include "convert/reading.h"
#include "report/clock.h"
#include "report/time_value.h"
#include "system/error.h"
#include "system/text.h"
#include "xml/xml_text.h"

#include <boost/filesystem/path.hpp>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/filter/zlib.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::CaseStatus;
using reporter::Suite;
using reporter::SuiteType;

namespace {

namespace fs = boost::filesystem;
namespace io = boost::iostreams;

using SiteAttributes = std::map<std::string, std::string>;

// What every test of one file shares.
struct SiteReading {
    SiteAttributes attributes;
    std::string buildFolder;   // what the tests' paths are relative to
    std::uint64_t startTime = 0;  // seconds since 1970, from StartTestTime
};

// Completion statuses of tests that did not run because something was wrong: CTest lists
// these among its failed tests, while disabled and skipped tests only "did not run".
constexpr std::string_view kNotRunFaults[] = {
    "Unable to find executable",
    "Required Files Missing",
    "Fixture dependency failed",
};

// A site value of this many characters or more is cut to them, followed by "...".
constexpr std::size_t kSiteValueLimit = 256;

// CTest writes Test.xml into Testing/<tag>/ of the build folder, and a test's Path is relative
// to that build folder. A file moved elsewhere has its paths taken against its own folder.
std::string buildFolderOf(const std::string& reportPath) {
    const fs::path folder = fs::path(reportPath).parent_path();
    if (folder.parent_path().filename() == "Testing") return folder.parent_path().parent_path().string();
    return folder.string();
}

std::uint64_t decimalSeconds(std::string_view text) {
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The suite's name and its folder below the source root, from the test's `Path` children.
bool suitePlace(XmlContext& context, const SiteReading& site, std::string& name, std::string& folder) {
    bool found = false;
    forEachChild(context, [&](std::string_view) {
        std::string raw = context.textContent(true);
        folder.clear();
        if (!context.source_root.empty()) {
            // A relative path is relative to the build folder; an absolute one stands as it is.
            const fs::path given(raw);
            const fs::path resolved = given.is_absolute() ? given : fs::path(site.buildFolder) / given;
            folder = pathBelowRoot(context.source_root, resolved.lexically_normal().string());
        }
        raw = withoutLeading(raw, "./");
        const auto siteName = site.attributes.find("Name");
        if (siteName != site.attributes.end() && !siteName->second.empty() && siteName->second != "(empty)")
            name = raw.empty() ? siteName->second : siteName->second + " | " + raw;
        else
            name = raw;
        if (name.empty()) name = "nameless";
        found = true;
    }, false, "Path");
    return found;
}

// A new test suite: its start, its runner and the site's facts as comments of "Context".
void describeSuite(Suite& suite, const SiteReading& site) {
    // A time past the calendar keeps the suite's own start.
    if (std::string start = reporter::epochTimeText(site.startTime); !start.empty()) suite.start_time = std::move(start);
    Annotation& context = *suite.annotations.add("Context", false);
    for (const auto& [name, value] : site.attributes) {
        if (name == "Hostname") suite.setRunner(value);
        if (name == "BuildStamp") context.description = value;
        context.comments.add(name, false)->description = cutWithEllipsis(value, kSiteValueLimit);
    }
}

void readTest(XmlContext& context, Suite& report, const SiteReading& site) {
    std::string name, folder;
    if (!suitePlace(context, site, name, folder)) throw ErrorBase("Test element does not have a path");
    Suite& suite = *report.findOrCreatePath(folder)->suites.add(name, true);
    if (suite.children.empty()) describeSuite(suite, site);
    readCTestTest(context, suite);
}

CaseStatus statusOf(const std::string& word) {
    if (word == "passed") return CaseStatus::passed;
    if (word == "failed") return CaseStatus::failed;
    return CaseStatus::not_applicable;
}

const char* zlibProblem(int code) {
    if (code == io::zlib::data_error) return "the data is not a zlib stream";
    if (code == io::zlib::buf_error) return "the stream ends too early";
    if (code == io::zlib::mem_error) return "out of memory";
    return "the zlib stream cannot be read";
}

// The zlib stream inflated, at most `limit` bytes of it. A damaged or cut stream throws
// `zol::ErrorBase`; `cut` tells whether more than `limit` bytes were there.
std::string inflate(std::string_view bytes, std::size_t limit, bool& cut) {
    io::zlib_params params;
    params.window_bits = 15;
    io::filtering_istream in;
    in.push(io::zlib_decompressor(params, 4096));
    in.push(io::array_source(bytes.data(), bytes.size()));
    in.exceptions(std::ios::badbit);
    std::string out;
    char block[4096];
    cut = false;
    try {
        while (in.read(block, sizeof block) || in.gcount() > 0) {
            const std::size_t count = static_cast<std::size_t>(in.gcount());
            if (out.size() + count > limit) {
                out.append(block, limit - out.size());
                cut = true;
                return out;
            }
            out.append(block, count);
        }
    } catch (const io::zlib_error& error) {
        throw ErrorBase("%s", zlibProblem(error.error()));
    } catch (const std::ios_base::failure&) {
        throw ErrorBase("%s", "the stream cannot be read");
    }
    if (!in.component<io::zlib_decompressor>(0)->eof()) throw ErrorBase("%s", "the stream ends too early");
    return out;
}

// The test's output: plain text, or Base64 of a zlib stream.
void readOutput(XmlContext& context, Case& testCase) {
    const bool compressed =
        context.attributeValue("encoding") == "base64" && context.attributeValue("compression") == "gzip";
    const std::string text = context.textContent();
    if (compressed) {
        const std::optional<std::string> bytes = decodeBase64(text);
        std::string problem = "the text is not Base64";
        if (bytes && !bytes->empty()) {
            try {
                bool cut = false;
                const std::string output = inflate(*bytes, kCTestOutputLimit, cut);
                Annotation& annotation = *testCase.annotations.add("system-out", false);
                annotation.setContent(output, "text/plain");
                if (cut)
                    annotation.description = "The output is longer than " + std::to_string(kCTestOutputLimit) +
                                             " bytes; only its start is kept.";
                return;
            } catch (const ErrorBase& error) {
                problem = error.what();
            }
        }
        // Nothing is lost: the text as written stays, with the reason it could not be read.
        if (text.empty()) return;
        Annotation& annotation = *testCase.annotations.add("system-out", false);
        annotation.setContent(text, "text/plain");
        annotation.description = "The compressed output cannot be read (" + problem + "); it is kept as written.";
        return;
    }
    if (!text.empty()) testCase.annotations.add("system-out", false)->setContent(text, "text/plain");
}

void readMeasurement(XmlContext& context, Case& testCase) {
    const std::string name = context.attributeValue("name");
    forEachChild(context, [&](std::string_view) {
        if (name == "Execution Time") {
            // CTest measures in seconds, as every other format's durations are read.
            const std::string text = context.textContent(true);
            if (!text.empty()) testCase.fixDuration(parseTimeValue(text, TimeValueMode::seconds));
        } else if (name == "Exit Code" || name == "Exit Value" || name == "Command Line") {
            testCase.annotations.add(name, false)->description = context.textContent(true);
        } else if (name == "Completion Status") {
            const std::string text = context.textContent(true);
            if (testCase.status != CaseStatus::not_applicable) return;
            for (std::string_view fault : kNotRunFaults)
                if (text == fault) testCase.setStatus(CaseStatus::errored);
        } else if (name.empty()) {
            readOutput(context, testCase);
        }
    }, false, "Value");
}

}  // namespace

void readCTestSite(XmlContext& context, Suite& report) {
    SiteReading site;
    site.buildFolder = buildFolderOf(context.path);
    for (const XmlAttribute& attribute : context.current().attributes())
        site.attributes[std::string(attribute.name())] = context.attributeValue(attribute);

    forEachChild(context, [&](std::string_view) {
        // A dashboard of many tests is read once, front to back: read tests give back their text.
        forEachChild(context, [&](std::string_view tag) {
            if (tag == "StartTestTime")
                site.startTime = decimalSeconds(context.textContent(true));
            else if (tag == "Test")
                readTest(context, report, site);
        }, true);
    }, false, "Testing");
}

void readCTestTest(XmlContext& context, Suite& suite) {
    suite.type = SuiteType::automatic;
    const std::string status = context.attributeValue("Status");
    std::string name;
    forEachChild(context, [&](std::string_view tag) {
        if (tag == "Name") {
            name = context.textContent(true);
        } else if (tag == "Results") {
            Case& testCase = *suite.cases.add(name.empty() ? kNamelessName : name, false);
            testCase.setStatus(statusOf(status));
            readCTestMeasurements(context, testCase);
        }
    });
}

void readCTestMeasurements(XmlContext& context, Case& testCase) {
    startWithSuite(testCase);
    forEachChild(context, [&](std::string_view tag) {
        if (tag == "NamedMeasurement" || tag == "Measurement") readMeasurement(context, testCase);
    });
}

}  // namespace zol
