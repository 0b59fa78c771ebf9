// Shows how the cost of `vorlandix push --dry` grows along each dimension of its input that has
// been seen to grow faster than the work: for each, an input of size n and one of size 4n are
// generated, each is pushed (best of RUNS runs, each in a child process of its own, cut off
// after the time limit), and the times, their ratio and the peak memory are printed with a
// verdict. Linear means the 4n input takes at most 5 times as long as the n input; the peak
// memory of a large input is also held to 4 times its size, where many small things are
// copied, its growth from n to 4n is held to 5 times as well, and past a bound of the client it
// is held to stay flat. An input that is a server's answer is pushed to a server on 127.0.0.1
// that gives it; every other is pushed with --dry. A benchmark,
// never a test: build it in Release with -DVX_BENCH=ON (bench/run does) and run
//
//   vx_growth_bench [--quick | --scale F] [--runs R] [--timeout SECONDS] [NAME...]
//
// --scale multiplies every n (--quick is --scale 0.25); the default sizes make a quadratic path
// plain (4n some 16 times n) while a linear one stays within a second or two. NAMEs choose the
// dimensions (default: all; --list prints them). VX_BENCH_CLIENT=path measures another build of
// the client in place of this one.
//
//   vx_growth_bench --write NAME N FOLDER   (writes one input and prints its push entries)
#include "child_run.h"
#include "growth_inputs.h"
#include "push_measure.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using vxbench::ChildRun;
using vxbench::GrowthInput;

constexpr double kLinearRatio = 5;     // 4n at most this many times n
constexpr double kMemoryPerByte = 4;   // peak memory at most this many times the input
constexpr double kFlatGrowth = 1.5;    // past a bound, the peak at 4n at most this many times n

struct Options {
    double scale = 1;
    int runs = 2;
    double timeoutSeconds = 60;
    std::set<std::string> chosen;
};

// The fastest of the runs of one input; a run that fails or runs out of time ends the measuring.
struct Measurement {
    std::size_t n = 0;
    double inputMegabytes = 0;
    ChildRun best;
    long peakKilobytes = 0;  // the largest of the runs
    bool timedOut = false;
    bool failed = false;
    std::string failure;  // what the client said went wrong

    double peakMegabytes() const { return static_cast<double>(peakKilobytes) * 1024 / 1e6; }
};

double folderMegabytes(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    boost::system::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (fs::is_regular_file(entry->status())) bytes += fs::file_size(entry->path(), error);
    return static_cast<double>(bytes) / 1e6;
}

// The first error the client reported, if any: it reports a file it could not read and goes on
// with the others, so a run with an error did not measure the input's growth. A failed run
// without one gives its last line.
std::string firstError(const ChildRun& run) {
    const std::string& output = run.output;
    std::size_t at = output.starts_with("Error: ") ? 0 : output.find("\nError: ");
    if (at == std::string::npos && run.ok) return {};
    if (at == std::string::npos) {
        at = output.find_last_not_of("\r\n");
        at = at == std::string::npos ? 0 : output.rfind('\n', at);
    }
    if (at == std::string::npos) at = 0;
    if (output[at] == '\n') ++at;
    std::string line = output.substr(at, output.find('\n', at) - at);
    // The file's name is that of a scratch copy: what is wrong with it is what tells.
    if (const auto reason = line.find(" specified! "); reason != std::string::npos) line = line.substr(reason + 12);
    if (line.size() > 120) line = line.substr(0, 120) + "...";
    return line.empty() ? "exited with a failure" : line;
}

// True when a line of the output starts with the text.
bool holdsLine(const std::string& output, const std::string& start) {
    return output.starts_with(start) || output.find("\n" + start) != std::string::npos;
}

Measurement measure(const GrowthInput& input, std::size_t n, const fs::path& inputs, const Options& options) {
    Measurement result;
    result.n = n;
    const fs::path folder = inputs / (std::string(input.name) + "-" + std::to_string(n));
    fs::create_directories(folder);
    const std::vector<std::string> entries = input.write(folder.string(), n);
    result.inputMegabytes = folderMegabytes(folder);
    std::unique_ptr<vxbench::AnswerServer> server;
    if (input.answer) {
        const vxbench::ServedAnswer answer = input.answer(n);
        result.inputMegabytes = static_cast<double>(answer.bytes) / 1e6;
        server = std::make_unique<vxbench::AnswerServer>(answer);
    }
    const std::vector<std::string> command =
        server ? vxbench::pushCommand(entries, server->url("/bench/space")) : vxbench::dryPushCommand(entries);
    for (int run = 0; run < options.runs; ++run) {
        const vxbench::ClientScratch scratch;
        std::vector<std::string> environment = scratch.environment();
        if (input.environment)
            for (std::string& setting : input.environment(folder.string(), n)) environment.push_back(std::move(setting));
        // The server on 127.0.0.1 is reached directly.
        if (server) environment.insert(environment.end(), {"http_proxy=", "HTTP_PROXY=", "all_proxy=", "ALL_PROXY="});
        ChildRun one = vxbench::runChild(command, environment, {options.timeoutSeconds, true});
        result.peakKilobytes = std::max(result.peakKilobytes, one.peakKilobytes);
        if (one.timedOut) {
            result.timedOut = true;
            break;
        }
        result.failure = firstError(one);
        // An error the input is made to give is part of what it measures; a push to a server that
        // answers with one ends with it.
        for (const char* expected : input.expectedErrors)
            if ((one.ok && result.failure.starts_with(expected)) || (input.answer && holdsLine(one.output, expected)))
                result.failure.clear();
        if (!result.failure.empty()) {
            result.failed = true;
            break;
        }
        if (run == 0 || one.wallSeconds < result.best.wallSeconds) result.best = std::move(one);
    }
    boost::system::error_code error;
    fs::remove_all(folder, error);
    return result;
}

std::string seconds(const Measurement& m, double limit) {
    char text[32];
    if (m.timedOut) std::snprintf(text, sizeof text, "> %.0f s", limit);
    else if (m.failed) std::snprintf(text, sizeof text, "failed");
    else std::snprintf(text, sizeof text, "%.3f s", m.best.wallSeconds);
    return text;
}

std::string verdict(const GrowthInput& input, const Measurement& small, const Measurement& large, double ratio) {
    if (small.failed || large.failed) return "FAILS: " + (small.failed ? small.failure : large.failure);
    if (small.timedOut) return "TIMED OUT at n";
    std::string text = large.timedOut ? "TIMED OUT at 4n" : ratio <= kLinearRatio ? "linear" : "GROWS";
    if (large.timedOut || input.memory == vxbench::Memory::free) return text;
    char memory[80];
    if (input.memory == vxbench::Memory::perInputByte) {
        const double perByte = large.peakMegabytes() / large.inputMegabytes;
        std::snprintf(memory, sizeof memory, ", memory %.1fx the input%s", perByte,
                      perByte <= kMemoryPerByte ? "" : " (TOO MUCH)");
    } else {
        const double growth = large.peakMegabytes() / small.peakMegabytes();
        const double limit = input.memory == vxbench::Memory::flat ? kFlatGrowth : kLinearRatio;
        std::snprintf(memory, sizeof memory, ", memory grows %.1fx%s", growth, growth <= limit ? "" : " (TOO MUCH)");
    }
    text += memory;
    return text;
}

// Writes one input into a folder and prints the push entries that read it, to look at it.
int writeOnly(const std::string& name, std::size_t n, const std::string& folder) {
    for (const GrowthInput& input : vxbench::growthInputs()) {
        if (name != input.name) continue;
        fs::create_directories(folder);
        for (const std::string& entry : input.write(folder, n)) std::printf("%s\n", entry.c_str());
        return 0;
    }
    std::fprintf(stderr, "no input is named %s\n", name.c_str());
    return 2;
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s [--quick | --scale F] [--runs R] [--timeout SECONDS] [--list] [NAME...]\n"
                 "       %s --write NAME N FOLDER\n", self, self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool valued = word == "--scale" || word == "--runs" || word == "--timeout";
        if (valued && i + 1 >= argc) return usage(argv[0]);
        if (word == "--quick") options.scale = 0.25;
        else if (word == "--scale") options.scale = std::atof(argv[++i]);
        else if (word == "--runs") options.runs = std::atoi(argv[++i]);
        else if (word == "--timeout") options.timeoutSeconds = std::atof(argv[++i]);
        else if (word == "--list") {
            for (const GrowthInput& input : vxbench::growthInputs())
                std::printf("%-22s %s (n = %zu %s)\n", input.name, input.what, input.n, input.unit);
            return 0;
        } else if (word == "--write" && i + 3 < argc) {
            return writeOnly(argv[i + 1], std::strtoull(argv[i + 2], nullptr, 10), argv[i + 3]);
        } else if (word.starts_with("--")) return usage(argv[0]);
        else options.chosen.insert(word);
    }
    if (options.scale <= 0 || options.runs < 1 || options.timeoutSeconds <= 0) return usage(argv[0]);
    if (vxbench::dryPushCommand({}).empty()) {
        std::fprintf(stderr, "built without the client: set VX_BENCH_CLIENT to one\n");
        return 2;
    }

    const vxbench::ClientScratch inputs;  // the generated inputs, removed at the end
    if (!inputs.ok()) return 1;
    std::printf("vorlandix push --dry: n and 4n, best of %d, each run cut off after %.0f s; linear: 4n <= %gx n\n\n",
                options.runs, options.timeoutSeconds, kLinearRatio);
    std::printf("%-20s %9s %9s %10s %10s %7s %9s %9s  %s\n", "dimension", "n", "4n", "time n", "time 4n", "ratio",
                "peak n", "peak 4n", "verdict");
    bool allLinear = true;
    for (const GrowthInput& input : vxbench::growthInputs()) {
        if (!options.chosen.empty() && !options.chosen.count(input.name)) continue;
        const std::size_t n = std::max<std::size_t>(1, std::llround(static_cast<double>(input.n) * options.scale));
        const Measurement small = measure(input, n, inputs.folder(), options);
        Measurement large;
        large.n = 4 * n;
        // Past its limit at n, the 4n run would only wait out its limit too.
        if (!small.timedOut) large = measure(input, 4 * n, inputs.folder(), options);
        const bool measured = !small.failed && !small.timedOut && !large.failed;
        double ratio = 0;
        if (measured) ratio = (large.timedOut ? options.timeoutSeconds : large.best.wallSeconds) / small.best.wallSeconds;
        char ratioText[16] = "-";
        if (measured) std::snprintf(ratioText, sizeof ratioText, "%s%.1f", large.timedOut ? ">" : "", ratio);
        char peaks[2][16];
        std::snprintf(peaks[0], sizeof peaks[0], "%.0f MB", small.peakMegabytes());
        std::snprintf(peaks[1], sizeof peaks[1], "%.0f MB", large.peakMegabytes());
        const std::string_view unitName = input.unit;
        const std::string unit = unitName == "MB" || unitName == "KB" ? " " + std::string(unitName) : "";
        const std::string sizes[2] = {std::to_string(small.n) + unit, std::to_string(large.n) + unit};
        const std::string said = verdict(input, small, large, ratio);
        std::printf("%-20s %9s %9s %10s %10s %7s %9s %9s  %s\n", input.name, sizes[0].c_str(), sizes[1].c_str(),
                    seconds(small, options.timeoutSeconds).c_str(), seconds(large, options.timeoutSeconds).c_str(),
                    ratioText, peaks[0], peaks[1], said.c_str());
        std::fflush(stdout);
        allLinear = allLinear && said.starts_with("linear") && said.find("TOO MUCH") == std::string::npos;
    }
    std::printf("\n%s\n", allLinear ? "every dimension grows linearly" : "some dimension grows faster than the work");
    return 0;
}
