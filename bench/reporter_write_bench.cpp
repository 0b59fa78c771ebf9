// Times writing a large report tree as reporter XML, and reading that file back.
//
//   reporter_write_bench [cases | report.xml] [output file]
//
// Builds a tree shaped like a big CI run (folders of suites of cases, a few percent failing
// with a stack trace and captured output attached), or reads a report file into a tree (the
// JUnit file of vx_junit_gen, for one), writes it, then reads it back through the reporter
// reader, printing times, sizes and the peak memory.
#include "convert/xml_report.h"
#include "report/suite.h"
#include "convert/reporter/reporter_reader.h"
#include "xml/reporter_writer.h"
#include "xml/xml_context.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zol::reporter;
using Clock = std::chrono::steady_clock;

namespace {

// Gets a report tree, either generated or converted from a file, then writes it as reporter XML
// and reads that output into a second tree. The phases run in one process and in this order, as
// the reading needs the written file. The first tree stays alive to the end, so the last peak
// covers both trees. The text helpers derive their content from running numbers, so equal
// arguments build equal trees.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The system keeps a high-water mark that never falls, so a later reading includes the phases
// before it. Linux gives it in kilobytes, hence the single division.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string stackTrace(std::size_t n) {
    std::string text = "java.lang.AssertionError: expected:<" + std::to_string(n) + "> but was:<" +
                       std::to_string(n + 1) + ">\n";
    for (int frame = 0; frame < 25; ++frame) {
        text += "\tat com.example.module" + std::to_string(frame % 7) + ".Service" + std::to_string(frame) +
                ".method" + std::to_string(n % 13) + "(Service" + std::to_string(frame) + ".java:" +
                std::to_string(40 + frame * 3) + ")\n";
    }
    return text;
}

std::string capturedOutput(std::size_t n) {
    std::string text;
    for (int line = 0; line < 60; ++line) {
        text += "2024-05-01 13:45:" + std::to_string(10 + line % 50) + " INFO  [worker-" + std::to_string(n % 8) +
                "] step " + std::to_string(line) + " of suite " + std::to_string(n) + " finished\n";
    }
    return text;
}

void buildTree(Suite& root, std::size_t total_cases) {
    const std::size_t cases_per_suite = 100;
    const std::size_t suites_per_folder = 100;
    std::size_t made = 0;
    // Both outer loops and the innermost one stop on the same running count, so the last folder
    // and suite may be partly filled: 25050 cases make two folders of 10000 and a third with 50
    // full suites and one of 50 cases. A total of 0 makes no folder.
    for (std::size_t folder_index = 0; made < total_cases; ++folder_index) {
        Suite* folder = root.findOrCreatePath("module-" + std::to_string(folder_index));
        for (std::size_t s = 0; s < suites_per_folder && made < total_cases; ++s) {
            // Numbered across folders, so suite names do not repeat: suite 7 of folder 3 is 307.
            const std::size_t suite_number = folder_index * suites_per_folder + s;
            Suite* suite = folder->suites.add("com.example.module.ServiceTest" + std::to_string(suite_number));
            suite->type = SuiteType::automatic;
            suite->source_file = "src/test/java/com/example/module/ServiceTest" + std::to_string(suite_number) + ".java";
            suite->annotations.add("system-out")->setContent(capturedOutput(suite_number), "text/plain");
            for (std::size_t c = 0; c < cases_per_suite && made < total_cases; ++c, ++made) {
                Case* test = suite->cases.add("testMethodNumber" + std::to_string(c) + "[param=" + std::to_string(made % 17) + "]");
                // Cases 0, 25, 50 and so on fail, which is 4 percent; 1, 41, 81 and so on are
                // ignored. The two never meet, as a multiple of 25 cannot leave 1 when divided by
                // 40.
                const bool fails = made % 25 == 0;
                test->setStatus(fails ? CaseStatus::failed : made % 40 == 1 ? CaseStatus::ignored : CaseStatus::passed);
                test->duration = static_cast<double>(made % 997) * 1.25;
                test->duration_fixed = true;
                if (fails) {
                    Annotation* failure = test->annotations.add("Failure");
                    failure->level = AnnotationLevel::error;
                    failure->description = "expected:<" + std::to_string(made) + "> but was:<" + std::to_string(made + 1) + ">";
                    failure->setContent(stackTrace(made), "text/plain");
                    failure->comments.add("Type")->description = "java.lang.AssertionError";
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string source = argc > 1 ? argv[1] : "500000";
    // An argument made only of digits is a number of cases; one other character makes it a path,
    // so a file named 123 has to be given as ./123.
    const bool from_file = source.find_first_not_of("0123456789") != std::string::npos;
    // The process id keeps runs at the same time from writing to one file.
    const std::string output = argc > 2 ? argv[2] : "/tmp/vorlandix-bench-report-" + std::to_string(getpid()) + ".xml";

    Suite root("report");
    auto start = Clock::now();
    if (from_file) {
        zol::XmlContext context(source, "", "");
        zol::convertXmlReport(context, root);
        root.custom_data.clear();
    } else {
        buildTree(root, std::strtoull(source.c_str(), nullptr, 10));
    }
    StatusCounts counts;
    root.countStatuses(counts);
    // Ignored cases are left out of the sum: a built tree of 1000 has 25 of them and counts 975
    // here. The rates printed below use this number.
    const std::uint64_t cases = counts.unknown + counts.in_progress + counts.failed + counts.passed +
                                counts.not_applicable + counts.errored;
    // Taken after countStatuses, so the build time includes one walk for the counts.
    const double build_seconds = secondsSince(start);
    const double peak_after_build = peakMegabytes();

    double write_seconds = 0;
    {
        zol::XmlContext context(output, "", "");
        start = Clock::now();
        zol::writeReporterXml(context, root, "Vorlandix/2.20");
        // Read inside the block, so the destruction of the context is not part of the writing
        // time.
        write_seconds = secondsSince(start);
    }
    struct stat status {};
    stat(output.c_str(), &status);
    // Units of 1024 * 1024 bytes, matching peakMegabytes.
    const double megabytes = static_cast<double>(status.st_size) / (1024.0 * 1024.0);
    const double peak_after_write = peakMegabytes();

    Suite read("report");
    start = Clock::now();
    {
        zol::XmlContext context(output, "", "");
        context.load();
        // The document has to be loaded before its root exists, and the scope makes that root the
        // current element for the reader.
        zol::ElementScope scope(context, *context.root());
        zol::readReporterDocument(context, read);
    }
    // Unlike the writing time, this covers the whole block, with the loading of the file and the
    // release of the context.
    const double read_seconds = secondsSince(start);
    // Removed whether the path is the default or the second argument; the file is needed only
    // until it has been read back.
    unlink(output.c_str());

    std::printf("cases (not ignored):   %llu from %s\n", static_cast<unsigned long long>(cases),
                from_file ? source.c_str() : "a built tree");
    std::printf("tree built in:         %.2f s (peak memory %.0f MB)\n", build_seconds, peak_after_build);
    // Cases per millisecond come from seconds divided by 1000: 487500 cases in 2.5 s are 195.
    std::printf("reporter XML written:  %.1f MB in %.2f s (%.0f MB/s, %.0f cases/ms); peak memory %.0f MB\n",
                megabytes, write_seconds, megabytes / write_seconds, static_cast<double>(cases) / write_seconds / 1000.0,
                peak_after_write);
    std::printf("read back in:          %.2f s (%.0f MB/s); peak memory %.0f MB\n", read_seconds,
                megabytes / read_seconds, peakMegabytes());
    return 0;
}
