// Times reading an XML report into the client's element tree and walking every element with
// the element functions, against the bare SAX2 pass of vx_sax_floor over the same file. Each
// measurement runs in its own child process, so the peak memory of one is not the other's.
//
//   vx_xml_bench FILE [RUNS]        (best of RUNS, default 3)
//   vx_xml_bench --tree FILE        (one tree pass; prints its seconds)
#include "child_run.h"
#include "xml/xml_context.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::size_t walk(zol::XmlContext& context) {
    std::size_t checksum = context.currentTagName().size();
    for (const zol::XmlAttribute& attribute : context.current().attributes())
        checksum += context.attributeValue(attribute.name()).size();
    if (context.current().firstChild() == nullptr) {
        checksum += context.textContent(true).size();
        return checksum;
    }
    checksum += context.hasChildElement("properties");
    for (const zol::XmlElement& child : context.current().children()) {
        const zol::ElementScope scope(context, child);
        checksum += walk(context);
    }
    return checksum;
}

int treePass(const char* file) {
    const auto start = std::chrono::steady_clock::now();
    zol::XmlContext context(file, "", "");
    const zol::ElementScope root(context, context.load());
    const auto loaded = std::chrono::steady_clock::now();
    const std::size_t checksum = walk(context);
    if (std::getenv("VX_BENCH_DETAIL"))
        std::fprintf(stderr, "load %.3f s, walk %.3f s\n", std::chrono::duration<double>(loaded - start).count(),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - loaded).count());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.6f %zu\n", elapsed.count(), checksum);
    return 0;
}

struct Measure {
    double seconds = 1e300;      // wall time measured inside the child, best run
    double cpu_seconds = 1e300;  // user and system time of the whole child, best run
    long peak_kib = 0;
};

// Runs the program on the file, reads the seconds it prints, keeps the best time and the largest
// peak resident size.
void measure(const std::vector<std::string>& command, Measure& best) {
    const vxbench::ChildRun run = vxbench::runChild(command);
    if (!run.ok) {
        std::fprintf(stderr, "%s failed\n", command.front().c_str());
        std::exit(1);
    }
    best.seconds = std::min(best.seconds, std::strtod(run.output.c_str(), nullptr));
    best.cpu_seconds = std::min(best.cpu_seconds, run.cpuSeconds);
    best.peak_kib = std::max(best.peak_kib, run.peakKilobytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--tree") return treePass(argv[2]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const char* file = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    struct stat status {};
    if (::stat(file, &status) != 0) {
        std::perror(file);
        return 1;
    }

    Measure floor, tree;
    for (int i = 0; i < runs; ++i) {
        measure({vxbench::besideProgram(argv[0], "vx_sax_floor"), file}, floor);
        measure({argv[0], "--tree", file}, tree);
    }
    const double mb = static_cast<double>(status.st_size) / 1e6;
    const double floor_mb = floor.peak_kib * 1024.0 / 1e6, tree_mb = tree.peak_kib * 1024.0 / 1e6;
    std::printf("file                 %.1f MB\n", mb);
    std::printf("bare SAX2 pass       %.3f s (cpu %.3f s)   peak %.1f MB\n", floor.seconds, floor.cpu_seconds,
                floor_mb);
    std::printf("tree + element walk  %.3f s (cpu %.3f s)   peak %.1f MB\n", tree.seconds, tree.cpu_seconds,
                tree_mb);
    std::printf("time ratio           %.2fx, cpu %.2fx (aim: at most 2x)\n", tree.seconds / floor.seconds,
                tree.cpu_seconds / floor.cpu_seconds);
    std::printf("peak / file size     %.2fx (aim: at most 2.5x)\n", tree_mb / mb);
    return 0;
}
