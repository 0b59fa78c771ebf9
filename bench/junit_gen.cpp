// Writes a large JUnit XML file for benchmarks: suites of Java-style test cases with failures
// and stack traces, skipped cases, standard output in CDATA and now and then non-ASCII names.
// The output depends only on the arguments, so runs are comparable.
//
//   vx_junit_gen OUTPUT [SIZE_MB]   (default 100 MB)
#include "generated_file.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using vxbench::kNouns;
using vxbench::kWords;
using vxbench::Random;

// UTF-8 names as real suites carry them (Cyrillic, CJK, an emoji).
const char* const kUnicode[] = {"\xD1\x82\xD0\xB5\xD1\x81\xD1\x82", "\xE6\xB5\x8B\xE8\xAF\x95",
                                "\xF0\x9F\x9A\x80"};

// Appends raw, unescaped text to out: one message line, `lines` generated frames, then two fixed
// frames. The message holds literal < and >, so a caller that puts the trace into element text has
// to escape it first.
void stackTrace(std::string& out, Random& random, const std::string& cls, unsigned lines) {
    out += "java.lang.AssertionError: expected:<";
    out += std::to_string(random.below(1000));
    out += "> but was:<";
    out += std::to_string(random.below(1000));
    out += ">\n";
    for (unsigned i = 0; i < lines; ++i) {
        // Each draw sits in a statement of its own, which fixes their order. Several draws inside
        // one expression could be evaluated in a different order by another compiler and give a
        // different file.
        out += "\tat ";
        out += cls;
        out += ".";
        out += kWords[random.below(12)];
        out += kNouns[random.below(12)];
        out += "(";
        out += kNouns[random.below(12)];
        out += ".java:";
        out += std::to_string(10 + random.below(900));
        out += ")\n";
    }
    out += "\tat java.base/jdk.internal.reflect.NativeMethodAccessorImpl.invoke0(Native Method)\n";
    out += "\tat org.junit.runners.ParentRunner.runLeaf(ParentRunner.java:366)\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT [SIZE_MB]\n", argv[0]);
        return 2;
    }
    const std::uint64_t target = vxbench::targetBytes(argc, argv, 100);
    vxbench::ChunkedFile file(argv[1]);
    // A reference to the file object's own buffer, so everything appended below is already in
    // `file` when it flushes or closes.
    std::string& out = file.out;
    // The seed is fixed, and stackTrace draws from this same generator. Adding, removing or
    // reordering a single draw changes all the content after it, and with it the comparison with
    // earlier runs.
    Random random{42};
    std::uint64_t cases = 0;

    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"bench\">\n";
    // The size is tested only between suites, so a suite once begun is finished and its tags are
    // closed.
    for (unsigned suite = 0; file.written() < target; ++suite) {
        // Package names repeat after 97 suites, but the class name carries the full suite number
        // and so stays distinct.
        const std::string package = "com.example.module" + std::to_string(suite % 97);
        std::string cls = package + "." + kNouns[suite % 12] + std::to_string(suite) + "Test";
        // One suite in 50 gets a non-ASCII name, and all three are reached in turn: suite 7 takes
        // index 1, suite 57 index 0, suite 107 index 2.
        if (suite % 50 == 7) cls += std::string("_") + kUnicode[suite % 3];
        // The minutes run from 10 to 59, so they have two digits without padding.
        out += "  <testsuite name=\"" + cls + "\" tests=\"20\" failures=\"2\" errors=\"0\" skipped=\"1\" time=\"" +
               std::to_string(random.below(5000) / 100.0) + "\" timestamp=\"2024-05-01T10:" +
               std::to_string(10 + suite % 50) + ":00\" hostname=\"ci-runner-" + std::to_string(suite % 8) + "\">\n";
        out += "    <properties>\n"
               "      <property name=\"java.version\" value=\"17.0.9\"/>\n"
               "      <property name=\"os.name\" value=\"Linux\"/>\n"
               "      <property name=\"user.dir\" value=\"/home/ci/workspace/project\"/>\n"
               "    </properties>\n";
        for (unsigned i = 0; i < 20; ++i, ++cases) {
            // One draw picks the case's form: 0 to 7 fails, 8 and 9 are skipped, 10 to 14 print
            // output, and the other 85 values give an empty element.
            const unsigned kind = random.below(100);
            out += "    <testcase name=\"test";
            out += kWords[random.below(12)];
            out += kNouns[random.below(12)];
            out += std::to_string(i);
            out += "\" classname=\"" + cls + "\" time=\"0.0" + std::to_string(random.below(100)) + "\"";
            if (kind < 8) {
                out += ">\n      <failure message=\"expected:&lt;true&gt; but was:&lt;false&gt;\" "
                       "type=\"java.lang.AssertionError\">";
                // Built apart from out so that the escaping below touches only the trace and not
                // the markup already written.
                std::string trace;
                stackTrace(trace, random, cls, 8 + random.below(12));
                for (const char c : trace) {  // escaped as text
                    if (c == '<') out += "&lt;";
                    else if (c == '>') out += "&gt;";
                    else if (c == '&') out += "&amp;";
                    else out += c;
                }
                out += "</failure>\n    </testcase>\n";
            } else if (kind < 10) {
                out += ">\n      <skipped message=\"not on this platform\"/>\n    </testcase>\n";
            } else if (kind < 15) {
                out += ">\n      <system-out><![CDATA[";
                // Inside CDATA the <ok> stands unescaped; the text must only never contain "]]>",
                // which would end the section early.
                for (unsigned line = 0; line < 4; ++line)
                    out += "[INFO] step " + std::to_string(line) + " of " + cls + " took " +
                           std::to_string(random.below(900)) + " ms <ok>\n";
                out += "]]></system-out>\n    </testcase>\n";
            } else {
                out += "/>\n";
            }
        }
        out += "    <system-out><![CDATA[Started " + cls + "\nConfiguration loaded from /etc/app/test.conf\n]]></system-out>\n";
        out += "    <system-err><![CDATA[]]></system-err>\n  </testsuite>\n";
        file.flushIfLarge();
    }
    out += "</testsuites>\n";
    file.close();
    std::printf("%s: %llu bytes, %llu test cases\n", argv[1], static_cast<unsigned long long>(file.written()),
                static_cast<unsigned long long>(cases));
    return 0;
}
