// Times the build-log parser on a generated log of the given size (100 MB by default) against
// a bare pass that only splits the same file into lines, and on lines built to make a
// backtracking matcher slow. Build vx_log_parse_bench in Release (bench/run does) and run it
// with the log's path; the log is generated there when missing.
#include "convert/analysis/placement.h"
#include "convert/text/issue_log.h"
#include "report/suite.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace {

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A make -w build across many folders: gcc and clang diagnostics with their source excerpts,
// notes, lint lines in the pylint, flake8 and MSVC forms, and plain progress lines.
void generate(const std::string& path, std::size_t megabytes) {
    std::ofstream out(path);
    const std::size_t limit = megabytes * 1000 * 1000;
    std::size_t written = 0;
    for (std::size_t i = 0; written < limit; ++i) {
        std::ostringstream block;
        const std::string folder = "/w/project/module" + std::to_string(i % 400);
        const std::string file = "src/file" + std::to_string(i % 97) + ".c";
        const std::string line = std::to_string(1 + i % 2000);
        block << "make[1]: Entering directory '" << folder << "'\n"
              << "cc -Wall -Wextra -O2 -c " << file << " -o file.o\n"
              << file << ": In function 'f" << i % 50 << "':\n"
              << file << ":" << line << ":9: warning: unused variable 'x" << i % 13 << "' [-Wunused-variable]\n"
              << "   " << line << " |     int x = 3;\n"
              << "      |         ^\n"
              << file << ":" << line << ":3: note: declared here\n"
              << file << ":" << (i % 300) << ":14: error: 'y' undeclared (first use in this function)\n"
              << "tool" << i % 31 << ".py:" << line << ": [C0103(invalid-name), load] Variable name \"l\" doesn't conform\n"
              << "tool" << i % 31 << ".py:" << line << ":80: E501 line too long (91 > 79 characters)\n"
              << "C:\\src\\a" << i % 7 << ".cpp(" << line << ",5): warning C4996: 'strcpy' is unsafe. [C:\\src\\app.vcxproj]\n"
              << "ar rcs libmodule.a file.o\n"
              << "make[1]: Leaving directory '" << folder << "'\n";
        const std::string text = block.str();
        out << text;
        written += text.size();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LOG [MEGABYTES] [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const std::size_t megabytes = argc > 2 ? std::stoul(argv[2]) : 100;
    const int runs = argc > 3 ? std::stoi(argv[3]) : 3;
    if (!std::ifstream(path)) generate(path, megabytes);

    for (int run = 0; run < runs; ++run) {
        std::size_t lines = 0;
        const double floor = millisecondsOf([&] {
            std::ifstream in(path);
            for (std::string line; std::getline(in, line);) ++lines;
        });
        std::size_t issues = 0;
        const double parse = millisecondsOf([&] {
            zol::reporter::Suite temporary("report");
            zol::IssuePlacement placement(temporary, path, "");
            std::ifstream in(path);
            zol::readBuildLog(in, placement, path);
            for (const auto& [name, cases] : placement.suite().cases)
                for (const auto* folder : cases)
                    for (const auto& [file, annotations] : folder->annotations)
                        for (const auto* annotation : annotations) issues += annotation->comments.objectCount();
        });
        std::printf("log %zu lines: line split %8.0f ms, parse %8.0f ms (%.1fx), %zu issues\n", lines, floor, parse,
                    parse / floor, issues);
    }

    // One line each just under the length limit, shaped to make a backtracking matcher slow.
    const std::size_t n = zol::kLongestLogLine - 64;
    const std::pair<const char*, std::string> pathological[] = {
        {"bracketed code of digits", "a.c:1: [F" + std::string(n, '1')},
        {"letter and digits", "a.c:1: E" + std::string(n, '1')},
        {"word run before warning", "a.c:1: " + std::string(n, 'a') + " warnin"},
        {"blanks after a severity", "a.c:1: error" + std::string(n, ' ') + "x"},
        {"open brackets", "a.c:1: x [" + std::string(n, '[')},
        {"file without location", std::string(n, 'a') + "(" + std::string(30, 'b')},
    };
    for (const auto& [what, line] : pathological) {
        std::cout.setstate(std::ios::failbit);
        const double took = millisecondsOf([&] {
            zol::reporter::Suite temporary("report");
            zol::IssuePlacement placement(temporary, path, "");
            std::istringstream in(line + "\n");
            zol::readBuildLog(in, placement, path);
        });
        std::cout.clear();
        std::printf("pathological line (%s, %zu bytes): %6.1f ms\n", what, line.size(), took);
    }
    return 0;
}
