// The shared push benchmark: see push_measure.h.
#include "convert/xml_report.h"
#include "report/suite.h"
#include "xml/xml_context.h"

#include "child_run.h"
#include "push_measure.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#ifndef VX_CLIENT_BINARY
// Runs a bare SAX2 pass and a measured command as child processes, in alternating pairs, and
// prints the best times, the median of the paired ratios and the largest peak memory.
// pushBenchMain picks the command: a dry push by the client, or this same program started again
// with --convert-once. pairedRuns collects the figures, and they are printed only when every pair
// succeeded. The targets are printed beside the results and do not affect the exit code.
#define VX_CLIENT_BINARY ""  // built without the client: only --convert can run
#endif

namespace vxbench {
namespace {

// `runs` pairs of the bare pass and the measured command, one right after the other, so each
// pair meets the same load of the machine; the first failed run ends the measuring.
struct PairedRuns {
    ChildRun floor;                 // the fastest bare pass
    ChildRun measured;              // the fastest measured run
    long peakKilobytes = 0;         // the largest peak of the measured runs
    std::vector<double> ratios;     // measured / bare pass, pair by pair
    bool ok = false;

    // Needs at least one ratio, which a result with ok set has. Ratios 1.5, 3.0 and 1.7 give 1.7;
    // with an even count the two middle ones are averaged, so 1.4, 1.6, 1.8 and 3.0 also give 1.7
    // and the slow pair hardly counts.
    double medianRatio() const {
        std::vector<double> sorted = ratios;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
};

PairedRuns pairedRuns(int runs, const std::vector<std::string>& floorCommand, const std::vector<std::string>& command,
                      const std::vector<std::string>& environment = {}) {
    PairedRuns result;
    for (int i = 0; i < runs; ++i) {
        ChildRun floor = runChild(floorCommand);
        if (!floor.ok) return result;
        ChildRun run = runChild(command, environment);
        if (!run.ok) return result;
        result.ratios.push_back(run.wallSeconds / floor.wallSeconds);
        result.peakKilobytes = std::max(result.peakKilobytes, run.peakKilobytes);
        // The ratio and the peak are taken above, before these moves may empty the two runs. A
        // kept run that is not ok yet is replaced whatever its time.
        if (!result.floor.ok || floor.wallSeconds < result.floor.wallSeconds) result.floor = std::move(floor);
        if (!result.measured.ok || run.wallSeconds < result.measured.wallSeconds) result.measured = std::move(run);
    }
    // A count of zero or less skips the loop and must not pass as success, as medianRatio would
    // then have no ratio to pick.
    result.ok = runs > 0;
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

ClientScratch::ClientScratch() {
    // A writable array, because mkdtemp puts the real name in place of the X letters. On failure
    // folder_ stays empty, which is what ok() tests.
    char scratch[] = "/tmp/vx-bench-XXXXXX";
    if (::mkdtemp(scratch)) folder_ = scratch;
    else std::perror("mkdtemp");
}

ClientScratch::~ClientScratch() {
    if (folder_.empty()) return;
    boost::system::error_code error;
    // The overload with an error code reports a failed removal without throwing out of the
    // destructor.
    boost::filesystem::remove_all(folder_, error);
    if (error) std::fprintf(stderr, "could not remove %s\n", folder_.c_str());
}

std::vector<std::string> ClientScratch::environment() const {
    return {"HOME=" + folder_, "TMPDIR=" + folder_, "XDG_CONFIG_HOME=" + folder_, "CI=", "JENKINS_URL=",
            "GITHUB_ACTIONS=", "VORLANDIX_TOKEN="};
}

std::vector<std::string> pushCommand(const std::vector<std::string>& entries, const std::string& target) {
    const char* other = std::getenv("VX_BENCH_CLIENT");
    // A variable that is set but empty counts as not set, so the built-in path is used.
    const std::string client = other != nullptr && *other != '\0' ? other : VX_CLIENT_BINARY;
    if (client.empty()) return {};
    std::vector<std::string> command{client, "push"};
    command.insert(command.end(), entries.begin(), entries.end());
    command.push_back(target);
    return command;
}

// The option goes in after the client and the word push: {client, push, a.xml, target} becomes
// {client, push, --dry, a.xml, target}. An empty command has no such position and is handed on
// empty.
std::vector<std::string> dryPushCommand(const std::vector<std::string>& entries) {
    std::vector<std::string> command = pushCommand(entries, "https://127.0.0.1/bench/space");
    // The server address is needed by the command line; a dry run never contacts it.
    if (!command.empty()) command.insert(command.begin() + 2, "--dry");
    return command;
}

int pushBenchMain(int argc, char** argv, const PushTargets& targets) {
    if (argc >= 3 && std::string(argv[1]) == "--convert-once") return convertOnce(argv[2]);
    const bool convert = argc >= 2 && std::string(argv[1]) == "--convert";
    // Index of FILE: with "--convert a.xml 5" it is 2 and RUNS is read from argv[3]; without the
    // option both move down by one.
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

    const std::vector<std::string> floorCommand{besideProgram(argv[0], "vx_sax_floor"), file};
    PairedRuns pairs;
    const char* what = nullptr;
    if (convert) {
        what = "conversion into a suite";
        pairs = pairedRuns(runs, floorCommand, {argv[0], "--convert-once", file});
    } else {
        what = "vorlandix push --dry";
        // Must outlive pairedRuns, since the client's environment points into this folder; the end
        // of the block removes it.
        const ClientScratch scratch;
        if (!scratch.ok()) return 1;
        pairs = pairedRuns(runs, floorCommand, dryPushCommand({file}), scratch.environment());
    }
    if (!pairs.ok) {
        std::fprintf(stderr, "a measured run failed (%s or the SAX2 pass)%s\n", what,
                     !convert ? "; --convert measures the conversion alone" : "");
        return 1;
    }
    const double megabytes = static_cast<double>(info.st_size) / 1e6;
    // The peak is in units of 1024 bytes and the file size in millions of bytes, so it is
    // converted first: 250000 becomes 256 MB, or 2.56x a file of 100 MB.
    const double peak = static_cast<double>(pairs.peakKilobytes) * 1024 / 1e6;
    std::printf("file              %.1f MB\n", megabytes);
    std::printf("bare SAX2 pass    %.3f s (best of %d)\n", pairs.floor.wallSeconds, runs);
    std::printf("%-17s %.3f s (best of %d)\n", convert ? "conversion" : "push --dry", pairs.measured.wallSeconds, runs);
    // This need not equal the quotient of the two best times above: pairs of 1.0 s with 2.0 s and
    // 1.5 s with 2.4 s give a median of 1.80x, while the best times give 2.00x.
    std::printf("ratio             %.2fx median of %d paired runs   (target at most %gx); pairs:", pairs.medianRatio(),
                runs, targets.ratio);
    for (const double ratio : pairs.ratios) std::printf(" %.2f", ratio);
    std::printf("\npeak memory       %.1f MB = %.2fx the file, largest of the runs   (target at most %gx)\n", peak,
                peak / megabytes, targets.memory);
    return 0;
}

}  // namespace vxbench
