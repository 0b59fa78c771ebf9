// The shared push benchmark: see push_measure.h.
#include "convert/xml_report.h"
#include "report/suite.h"
#include "xml/xml_context.h"

#include "child_run.h"
#include "push_measure.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#ifndef VX_CLIENT_BINARY
#define VX_CLIENT_BINARY ""  // built without the client: only --convert can run
#endif

namespace vxbench {
namespace {

// The fastest of `runs` runs; the first failed run ends the measuring.
ChildRun best(int runs, const std::vector<std::string>& command, const std::vector<std::string>& environment = {}) {
    ChildRun result;
    for (int i = 0; i < runs; ++i) {
        ChildRun run = runChild(command, environment);
        if (!run.ok) return run;
        if (!result.ok || run.wallSeconds < result.wallSeconds) result = std::move(run);
    }
    return result;
}

int convertOnce(const char* file) {
    zol::XmlContext context(file, "", "");
    zol::reporter::Suite suite("report");
    suite.type = zol::reporter::SuiteType::folder;
    zol::convertXmlReport(context, suite);
    std::printf("%zu\n", suite.children.size());
    return 0;
}

}  // namespace

int pushBenchMain(int argc, char** argv, const PushTargets& targets) {
    if (argc >= 3 && std::string(argv[1]) == "--convert-once") return convertOnce(argv[2]);
    const bool convert = argc >= 2 && std::string(argv[1]) == "--convert";
    const int first = convert ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--convert] FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[first];
    const int runs = argc > first + 1 ? std::atoi(argv[first + 1]) : 3;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        std::perror(file.c_str());
        return 2;
    }

    const ChildRun floor = best(runs, {besideProgram(argv[0], "vx_sax_floor"), file});
    ChildRun client;
    const char* what = nullptr;
    if (convert) {
        what = "conversion into a suite";
        client = best(runs, {argv[0], "--convert-once", file});
    } else {
        what = "vorlandix push --dry";
        // A scratch home and temporary folder: no configuration of the user is read or written,
        // and the reporter file that a dry run keeps is removed with the folder.
        char scratch[] = "/tmp/vx-bench-XXXXXX";
        if (!::mkdtemp(scratch)) {
            std::perror("mkdtemp");
            return 1;
        }
        const std::string folder = scratch;
        // The server address is needed by the command line; a dry run never contacts it.
        client = best(runs, {VX_CLIENT_BINARY, "push", "--dry", file, "https://127.0.0.1/bench/space"},
                      {"HOME=" + folder, "TMPDIR=" + folder, "XDG_CONFIG_HOME=" + folder, "CI=", "JENKINS_URL=",
                       "GITHUB_ACTIONS=", "VORLANDIX_TOKEN="});
        boost::system::error_code error;
        boost::filesystem::remove_all(folder, error);
        if (error) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
    if (!floor.ok || !client.ok) {
        std::fprintf(stderr, "a measured run failed (%s)%s\n", floor.ok ? what : "SAX2 pass",
                     floor.ok && !convert ? "; --convert measures the conversion alone" : "");
        return 1;
    }
    const double megabytes = static_cast<double>(info.st_size) / 1e6;
    const double peak = static_cast<double>(client.peakKilobytes) * 1024 / 1e6;
    std::printf("file              %.1f MB\n", megabytes);
    std::printf("bare SAX2 pass    %.3f s\n", floor.wallSeconds);
    std::printf("%-17s %.3f s\n", convert ? "conversion" : "push --dry", client.wallSeconds);
    std::printf("ratio             %.2fx   (target at most %gx)\n", client.wallSeconds / floor.wallSeconds,
                targets.ratio);
    std::printf("peak memory       %.1f MB = %.2fx the file   (target at most %gx)\n", peak, peak / megabytes,
                targets.memory);
    return 0;
}

}  // namespace vxbench
