// Writes a large Cobertura XML file for benchmarks, shaped as Cobertura and gcovr write it: a
// DOCTYPE naming the external DTD, packages of classes, each with its methods (and their first
// lines) and then all its lines, about one in eight of them a branch. The
// output depends only on the arguments, so runs are comparable.
//
//   vx_cobertura_gen OUTPUT [SIZE_MB]   (default 130 MB)
#include "generated_file.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using vxbench::kNouns;
using vxbench::kWords;
using vxbench::Random;

// Writes a synthetic coverage report whose names and figures are drawn from a generator with a
// fixed seed. main appends packages to the buffer of a ChunkedFile until flushed and pending bytes
// together reach the target, and this function adds one line element at a time while keeping the
// totals that main prints. All draws come from the one generator in sequence, so adding, dropping
// or reordering a draw changes the text that follows it. Benchmark figures from before and after
// such a change are then no longer about the same input.
void line(std::string& out, Random& random, unsigned number, const char* indent, std::uint64_t& lines,
          std::uint64_t& branches) {
    // A quarter of the lines get 0 outright and one in fifty of the others draws it, so about
    // 26.5% are not hit.
    const unsigned hits = random.below(4) == 0 ? 0 : random.below(50);
    ++lines;
    out += indent;
    out += "<line number=\"" + std::to_string(number) + "\" hits=\"" + std::to_string(hits) + "\"";
    if (random.below(100) < 12) {
        ++branches;
        // Either 2 or 4 branches.
        const unsigned total = 2 + 2 * random.below(2);
        // The bound is total + 1 so that full coverage can be drawn. A line without hits covers no
        // branch, and makes no draw here. With 3 of 4 covered the text below reads "75% (3/4)".
        const unsigned covered = hits == 0 ? 0 : random.below(total + 1);
        out += " branch=\"true\" condition-coverage=\"" + std::to_string(covered * 100 / total) + "% (" +
               std::to_string(covered) + "/" + std::to_string(total) + ")\"";
        // Cobertura and gcovr add a "conditions" element; coverage.py names the missed branches.
        if (random.below(2) == 0) {
            // The start tag stays open here because a child element follows; the other forms close
            // themselves.
            out += ">\n";
            out += indent;
            out += "\t<conditions><condition number=\"0\" type=\"jump\" coverage=\"" +
                   std::to_string(covered * 100 / total) + "%\"/></conditions>\n";
            out += indent;
            out += "</line>\n";
        } else {
            out += " missing-branches=\"" + std::to_string(number + 1) + "\"/>\n";
        }
    } else {
        out += " branch=\"false\"/>\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT [SIZE_MB]\n", argv[0]);
        return 2;
    }
    const std::uint64_t target = vxbench::targetBytes(argc, argv, 130);
    vxbench::ChunkedFile file(argv[1]);
    // flush() clears this string in place, so the reference stays valid for the whole run.
    std::string& out = file.out;
    Random random{42};
    std::uint64_t classes = 0, methods = 0, lines = 0, branches = 0;

    // The rates and totals of the root are constants, as the head is written before anything has
    // been counted.
    out += "<?xml version=\"1.0\"?>\n"
           "<!DOCTYPE coverage SYSTEM \"http://cobertura.sourceforge.net/xml/coverage-04.dtd\">\n\n"
           "<coverage line-rate=\"0.75\" branch-rate=\"0.5\" lines-covered=\"1\" lines-valid=\"1\" "
           "branches-covered=\"1\" branches-valid=\"1\" complexity=\"1.6\" version=\"2.1.1\" "
           "timestamp=\"1714557600000\">\n"
           "\t<sources>\n\t\t<source>/home/ci/workspace/project/src/main/java</source>\n\t</sources>\n"
           "\t<packages>\n";
    // Packages are written whole, so the file may end up a little above the target.
    for (unsigned package = 0; file.written() + out.size() < target; ++package) {
        const std::string packageName = "com.example.module" + std::to_string(package);
        out += "\t\t<package name=\"" + packageName + "\" line-rate=\"0.75\" branch-rate=\"0.5\" complexity=\"1.6\">\n"
               "\t\t\t<classes>\n";
        for (unsigned c = 0; c < 40; ++c, ++classes) {
            // The nouns repeat among the 40 classes, so the index is what keeps names in a package
            // distinct.
            const std::string simple = std::string(kNouns[random.below(12)]) + std::to_string(c);
            const std::string path = "com/example/module" + std::to_string(package) + "/" + simple + ".java";
            out += "\t\t\t\t<class name=\"" + packageName + "." + simple + "\" filename=\"" + path +
                   "\" line-rate=\"0.75\" branch-rate=\"0.5\" complexity=\"" + std::to_string(1 + random.below(9)) +
                   ".0\">\n\t\t\t\t\t<methods>\n";
            // From 3 to 8 methods.
            const unsigned methodCount = 3 + random.below(6);
            unsigned number = 10;
            for (unsigned m = 0; m < methodCount; ++m, ++methods) {
                out += "\t\t\t\t\t\t<method name=\"";
                out += kWords[random.below(12)];
                out += kNouns[random.below(12)];
                out += "\" signature=\"(Ljava/lang/String;I)V\" line-rate=\"" +
                       std::string(random.below(4) == 0 ? "0.0" : "0.8") + "\" branch-rate=\"0.5\" complexity=\"2\">\n"
                       "\t\t\t\t\t\t\t<lines>\n";
                line(out, random, number + 8 * m, "\t\t\t\t\t\t\t\t", lines, branches);
                out += "\t\t\t\t\t\t\t</lines>\n\t\t\t\t\t\t</method>\n";
            }
            out += "\t\t\t\t\t</methods>\n\t\t\t\t\t<lines>\n";
            // From 60 to 140 lines.
            const unsigned lineCount = 60 + random.below(81);
            for (unsigned l = 0; l < lineCount; ++l) line(out, random, number + l, "\t\t\t\t\t\t", lines, branches);
            out += "\t\t\t\t\t</lines>\n\t\t\t\t</class>\n";
        }
        out += "\t\t\t</classes>\n\t\t</package>\n";
        // Text moves from the buffer to the file without changing the sum that the loop tests, so
        // flushing has no effect on where the output ends.
        file.flushIfLarge();
    }
    out += "\t</packages>\n</coverage>\n";
    // Writes what is still buffered, so it has to come before written() is printed as the file's
    // size.
    file.close();
    std::printf("%s: %llu bytes, %llu classes, %llu methods, %llu lines (%llu with branches)\n", argv[1],
                static_cast<unsigned long long>(file.written()), static_cast<unsigned long long>(classes),
                static_cast<unsigned long long>(methods), static_cast<unsigned long long>(lines),
                static_cast<unsigned long long>(branches));
    return 0;
}
