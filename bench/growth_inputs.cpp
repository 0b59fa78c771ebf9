// The growing inputs: each is as plain as it can be while still reaching the path it grows.
#include "growth_inputs.h"

#include "generated_file.h"

#include <sys/stat.h>

#include <functional>

namespace vxbench {
namespace {

using Body = std::function<void(ChunkedFile&)>;

// Writes one file of the folder; `body` adds to `file.out` and flushes now and then.
std::string writeFile(const std::string& folder, const std::string& name, const Body& body) {
    const std::string path = folder + "/" + name;
    ChunkedFile file(path.c_str());
    body(file);
    file.close();
    return path;
}

std::string number(std::size_t i) { return std::to_string(i); }

const char* const kJUnitHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"growth\">\n";

// A JUnit report of one suite of one passing case, with `extra` written inside the suite.
std::string oneSuite(const std::string& folder, const Body& extra, const std::string& caseAttributes = "") {
    return writeFile(folder, "junit.xml", [&](ChunkedFile& file) {
        file.out += kJUnitHead;
        file.out += "  <testsuite name=\"Growth\">\n";
        extra(file);
        file.out += "    <testcase name=\"runs\" classname=\"Growth\"" + caseAttributes + "/>\n";
        file.out += "  </testsuite>\n</testsuites>\n";
    });
}

// Suites of one name, each followed by an empty suite: each is given the next free name of the
// form "Same (02)", "Same (03)", ..., and each empty one is removed again.
std::vector<std::string> sameNamedSuites(const std::string& folder, std::size_t n) {
    return {writeFile(folder, "junit.xml", [&](ChunkedFile& file) {
        file.out += kJUnitHead;
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "  <testsuite name=\"Same\"><testcase name=\"case" + number(i) +
                        "\"/></testsuite>\n  <testsuite name=\"Empty\"/>\n";
            file.flushIfLarge();
        }
        file.out += "</testsuites>\n";
    })};
}

// An empty suite beside each non-empty one: the empty ones are removed from a long list.
std::vector<std::string> emptySuites(const std::string& folder, std::size_t n) {
    return {writeFile(folder, "junit.xml", [&](ChunkedFile& file) {
        file.out += kJUnitHead;
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "  <testsuite name=\"Full" + number(i) + "\"><testcase name=\"runs\" classname=\"Full" +
                        number(i) + "\"/></testsuite>\n  <testsuite name=\"Empty" + number(i) + "\"/>\n";
            file.flushIfLarge();
        }
        file.out += "</testsuites>\n";
    })};
}

// The same in a Result/Module/TestCase file: a TestCase without tests beside each one with a test.
std::vector<std::string> emptyResultCases(const std::string& folder, std::size_t n) {
    return {writeFile(folder, "test_result.xml", [&](ChunkedFile& file) {
        file.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Result start=\"1494359009542\" suite_name=\"CTS\" report_version=\"5.0\">\n"
                    "  <Module name=\"Growth\" abi=\"arm64-v8a\" runtime=\"1000\" total_tests=\"" +
                    number(n) + "\">\n";
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "    <TestCase name=\"Full" + number(i) + "\"><Test result=\"pass\" name=\"runs\"/></TestCase>\n"
                        "    <TestCase name=\"Empty" + number(i) + "\"/>\n";
            file.flushIfLarge();
        }
        file.out += "  </Module>\n</Result>\n";
    })};
}

std::string manyAttributes(std::size_t n) {
    std::string attributes;
    for (std::size_t i = 0; i < n; ++i) attributes += " attribute" + number(i) + "=\"value" + number(i) + "\"";
    return attributes;
}

std::vector<std::string> caseAttributes(const std::string& folder, std::size_t n) {
    return {oneSuite(folder, [](ChunkedFile&) {}, manyAttributes(n))};
}

std::vector<std::string> siteAttributes(const std::string& folder, std::size_t n) {
    return {writeFile(folder, "Test.xml", [&](ChunkedFile& file) {
        file.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Site BuildName=\"Linux\" BuildStamp=\"20240501-1000-Experimental\" "
                    "Name=\"runner\" Generator=\"ctest-3.25.1\"" + manyAttributes(n) + ">\n"
                    "  <Testing>\n    <StartTestTime>1714557600</StartTestTime>\n"
                    "    <Test Status=\"passed\"><Name>runs</Name><Path>./tests</Path><FullName>./tests/runs</FullName>"
                    "<FullCommandLine>/build/tests/runs</FullCommandLine><Results>"
                    "<NamedMeasurement type=\"numeric/double\" name=\"Execution Time\"><Value>0.01</Value></NamedMeasurement>"
                    "<Measurement><Value>ok</Value></Measurement></Results></Test>\n"
                    "  </Testing>\n</Site>\n";
    })};
}

// JaCoCo before 0.8 names no source file on a class: every class is followed, at the end of the
// package, by the source file of its name.
std::vector<std::string> jacocoWithoutSourceFileNames(const std::string& folder, std::size_t n) {
    return {writeFile(folder, "jacoco.xml", [&](ChunkedFile& file) {
        const char* counters = "<counter type=\"INSTRUCTION\" missed=\"3\" covered=\"5\"/>"
                               "<counter type=\"LINE\" missed=\"1\" covered=\"2\"/>";
        file.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report name=\"growth\">\n  <package name=\"org/growth\">\n";
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "    <class name=\"org/growth/Class" + number(i) +
                        "\"><method name=\"run\" desc=\"()V\" line=\"3\">" + counters + "</method>" + counters +
                        "</class>\n";
            file.flushIfLarge();
        }
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "    <sourcefile name=\"Class" + number(i) +
                        ".java\"><line nr=\"3\" mi=\"1\" ci=\"2\" mb=\"0\" cb=\"0\"/>" + counters + "</sourcefile>\n";
            file.flushIfLarge();
        }
        file.out += std::string("    ") + counters + "\n  </package>\n  " + counters + "\n</report>\n";
    })};
}

// A suite's source file given as a path that ends in n "/." parts.
std::vector<std::string> dotPartsPath(const std::string& folder, std::size_t n) {
    return {oneSuite(folder, [&](ChunkedFile& file) {
        file.out += "    <properties><property name=\"file\" value=\"src/growth/GrowthTest.java";
        for (std::size_t i = 0; i < n; ++i) file.out += "/.";
        file.out += "\"/></properties>\n";
    })};
}

// One lint finding whose text is n characters of what the log reader escapes or straightens.
std::vector<std::string> escapedLogLine(const std::string& folder, std::size_t n) {
    const std::string path = writeFile(folder, "build.log", [&](ChunkedFile& file) {
        file.out += "src/growth.c:12:5: warning: ";
        // '&', '<', and the typographic quotes (three bytes each) in turn.
        const char* const pieces[] = {"&", "<", "\xE2\x80\x98", "\xE2\x80\x99"};
        for (std::size_t i = 0, length = 0; length < n; ++i) {
            file.out += pieces[i % 4];
            length += i % 4 < 2 ? 1 : 3;
        }
        file.out += " [-Wgrowth]\n";
    });
    return {path + " {lint}"};
}

// A source root that declares n classes, and a report of n classes of which none is declared.
std::vector<std::string> undeclaredClasses(const std::string& folder, std::size_t n) {
    const std::string root = folder + "/src";
    ::mkdir(root.c_str(), 0755);
    ::mkdir((root + "/org").c_str(), 0755);
    writeFile(root + "/org", "Declared.java", [&](ChunkedFile& file) {
        file.out += "package org.growth;\n";
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "class Declared" + number(i) + " {}\n";
            file.flushIfLarge();
        }
    });
    const std::string report = writeFile(folder, "junit.xml", [&](ChunkedFile& file) {
        file.out += kJUnitHead;
        file.out += "  <testsuite name=\"Growth\">\n";
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "    <testcase name=\"runs\" classname=\"org.growth.Missing" + number(i) + "\"/>\n";
            file.flushIfLarge();
        }
        file.out += "  </testsuite>\n</testsuites>\n";
    });
    return {report + " {" + root + "}"};
}

std::string checkstyleFindings(const std::string& folder, const std::string& name, std::size_t n) {
    return writeFile(folder, name, [&](ChunkedFile& file) {
        file.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"8.36.1\">\n"
                    "<file name=\"src/org/growth/Growth.java\">\n";
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "<error line=\"1\" severity=\"warning\" message=\"Finding " + number(i) +
                        " on the first line.\" source=\"com.puppycrawl.tools.checkstyle.checks.GrowthCheck\"/>\n";
            file.flushIfLarge();
        }
        file.out += "</file>\n</checkstyle>\n";
    });
}

// n findings on one line of one file.
std::vector<std::string> findingsOnOneLine(const std::string& folder, std::size_t n) {
    return {checkstyleFindings(folder, "checkstyle.xml", n)};
}

// The same findings in a second report, merged into the first.
std::vector<std::string> mergedFindings(const std::string& folder, std::size_t n) {
    return {checkstyleFindings(folder, "checkstyle.xml", n), checkstyleFindings(folder, "checkstyle-again.xml", n)};
}

// A suite output of n attachment markups that never close.
std::vector<std::string> unclosedAttachments(const std::string& folder, std::size_t n) {
    return {oneSuite(folder, [&](ChunkedFile& file) {
        file.out += "    <system-out><![CDATA[";
        for (std::size_t i = 0; i < n; ++i) file.out += "[[ATTACHMENT|logs/out" + number(i) + ".txt|output " + number(i) + "\n";
        file.out += "]]></system-out>\n";
    })};
}

// A failure of one case whose text is `first` followed by `line(i)` for i = 0, 1, ... up to n
// megabytes.
std::vector<std::string> failureOfMegabytes(const std::string& folder, std::size_t n, const char* first,
                                            std::string (*line)(std::size_t)) {
    return {writeFile(folder, "junit.xml", [&](ChunkedFile& file) {
        file.out += kJUnitHead;
        file.out += "  <testsuite name=\"Growth\">\n    <testcase name=\"fails\" classname=\"Growth\">\n"
                    "      <failure>";
        file.out += first;
        const std::uint64_t end = file.written() + file.out.size() + n * 1000 * 1000;
        for (std::size_t i = 0; file.written() + file.out.size() < end; ++i) {
            file.out += line(i);
            file.flushIfLarge();
        }
        file.out += "</failure>\n    </testcase>\n  </testsuite>\n</testsuites>\n";
    })};
}

// A failure text of n megabytes of short lines, with neither a type nor a message: its summary
// is looked for in the text itself.
std::vector<std::string> largeFailureText(const std::string& folder, std::size_t n) {
    return failureOfMegabytes(folder, n, "", [](std::size_t i) { return "line " + number(i) + "\n"; });
}

// n properties of a suite whose cases go to n class suites, each of which is given the context.
std::vector<std::string> contextCopies(const std::string& folder, std::size_t n) {
    return {writeFile(folder, "junit.xml", [&](ChunkedFile& file) {
        file.out += kJUnitHead;
        file.out += "  <testsuite name=\"Growth\">\n    <properties>\n";
        for (std::size_t i = 0; i < n; ++i)
            file.out += "      <property name=\"growth.property" + number(i) + "\" value=\"/home/ci/workspace/value" +
                        number(i) + "\"/>\n";
        file.out += "    </properties>\n";
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "    <testcase name=\"runs\" classname=\"org.growth.Class" + number(i) + "\"/>\n";
            file.flushIfLarge();
        }
        file.out += "  </testsuite>\n</testsuites>\n";
    })};
}

// n entries on the command line that name no file, as an unquoted pattern over a folder of
// reports gives when the files are gone; short, so that 4n of them fit the system's limit.
std::vector<std::string> commandLineWords(const std::string&, std::size_t n) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < n; ++i) words.push_back("m" + number(i) + ".xml");
    return words;
}

// n NAME=VALUE words on the command line, each a variable of its own.
std::vector<std::string> nameValueWords(const std::string&, std::size_t n) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < n; ++i) words.push_back("V" + number(i) + "=1");
    return words;
}

// n elements nested in each other around `inner`: each is `open`, then `name` with its number
// and the closing quote of that attribute, and ends with `close`.
void writeNested(ChunkedFile& file, std::size_t n, const std::string& open, const std::string& name,
                 const std::string& inner, const std::string& close) {
    for (std::size_t i = 0; i < n; ++i) {
        file.out += open + name + number(i) + "\">\n";
        file.flushIfLarge();
    }
    file.out += inner;
    for (std::size_t i = 0; i < n; ++i) file.out += close;
}

// Folders nested n deep under names of 16,000 characters (the parser takes 256 levels: n at most
// 63): in one report only the innermost folder holds a file, so the walk for case folders goes
// all the way down; in the other the root holds one too, and the innermost file is named by its
// path below the root.
std::vector<std::string> deepBullseyeFolders(const std::string& folder, std::size_t n) {
    const std::string name(16000, 'f');
    const auto write = [&](const char* fileName, bool rootFile) {
        return writeFile(folder, fileName, [&](ChunkedFile& file) {
            file.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BullseyeCoverage name=\"growth.cov\" dir=\"/build/\">\n";
            if (rootFile) file.out += "<src name=\"root.c\" fn_cov=\"1\" fn_total=\"1\"/>\n";
            writeNested(file, n, "<folder name=\"", name, "<src name=\"deep.c\" fn_cov=\"1\" fn_total=\"2\"/>\n",
                        "</folder>\n");
            file.out += "</BullseyeCoverage>\n";
        });
    };
    return {write("bullseye-deep.xml", false), write("bullseye-root.xml", true)};
}

// NUnit namespaces nested n deep (n at most 63, as above) under names of 8,000 characters, one
// fixture at the bottom.
std::vector<std::string> deepNUnitNamespaces(const std::string& folder, std::size_t n) {
    const std::string name(8000, 'n');
    return {writeFile(folder, "nunit.xml", [&](ChunkedFile& file) {
        file.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<test-run>\n<test-suite type=\"Assembly\" name=\"growth.dll\">\n";
        writeNested(file, n, "<test-suite type=\"Namespace\" name=\"", name,
                    "<test-suite type=\"TestFixture\" name=\"Deep\"><test-case name=\"runs\" result=\"Passed\"/></test-suite>\n",
                    "</test-suite>\n");
        file.out += "</test-suite>\n</test-run>\n";
    })};
}

// A jest/chai failure text of n megabytes that is one "Expected" block to its end: its summary,
// and so its description, is the whole text.
std::vector<std::string> expectedBlock(const std::string& folder, std::size_t n) {
    return failureOfMegabytes(folder, n, "Expected values to be equal\n", [](std::size_t i) {
        return "  value " + number(i) + "\nto equal " + number(i) + "\n";
    });
}

// Lists that each name the next one twice, n deep (the client reads lists 64 deep at most); the
// last names one report.
std::vector<std::string> listsNamedTwice(const std::string& folder, std::size_t n) {
    const std::string report = oneSuite(folder, [](ChunkedFile&) {});
    for (std::size_t i = 0; i < n; ++i) {
        const std::string next = "@" + folder + "/list" + number(i + 1) + ".lst\n";
        writeFile(folder, "list" + number(i) + ".lst",
                  [&](ChunkedFile& file) { file.out += i + 1 < n ? next + next : report + "\n"; });
    }
    return {"@" + folder + "/list0.lst"};
}

// One list file of n entries that name no file.
std::vector<std::string> listedEntries(const std::string& folder, std::size_t n) {
    const std::string list = writeFile(folder, "entries.lst", [&](ChunkedFile& file) {
        for (std::size_t i = 0; i < n; ++i) {
            file.out += "m" + number(i) + ".xml\n";
            file.flushIfLarge();
        }
    });
    return {"@" + list};
}

// A list line "$A", with A set to "$A" n times: each pass of the expansion multiplies its length.
std::vector<std::string> selfNamingVariable(const std::string& folder, std::size_t) {
    return {"@" + writeFile(folder, "variable.lst", [](ChunkedFile& file) { file.out += "$A\n"; })};
}

std::vector<std::string> selfNamingValue(const std::string&, std::size_t n) {
    std::string value;
    for (std::size_t i = 0; i < n; ++i) value += "$A";
    return {"A=" + value};
}

// The client's configuration home in the input's folder.
std::vector<std::string> configHomeIn(const std::string& folder, std::size_t) {
    return {"XDG_CONFIG_HOME=" + folder + "/config"};
}

// Writes the configuration file that configHomeIn finds.
void writeConfigFile(const std::string& folder, const Body& body) {
    ::mkdir((folder + "/config").c_str(), 0700);
    ::mkdir((folder + "/config/vorlandix").c_str(), 0700);
    writeFile(folder + "/config/vorlandix", "config", body);
}

// A configuration file of n KB: half of it one [section] name, half "k=v" lines under it.
std::vector<std::string> configSection(const std::string& folder, std::size_t n) {
    writeConfigFile(folder, [&](ChunkedFile& file) {
        file.out += "[" + std::string(n * 512, 's') + "]\n";
        for (std::size_t i = 0; i < n * 512 / 4; ++i) file.out += "k=v\n";
    });
    return {};
}

// A configuration file of n KB: half of it one [section] name, half different keys under it,
// which written out whole would each hold the name again.
std::vector<std::string> configSectionKeys(const std::string& folder, std::size_t n) {
    writeConfigFile(folder, [&](ChunkedFile& file) {
        file.out += "[" + std::string(n * 512, 's') + "]\n";
        const std::size_t start = file.out.size();
        for (std::size_t i = 0; file.out.size() - start < n * 512; ++i) file.out += "k" + std::to_string(i) + "=v\n";
    });
    return {};
}

// A configuration file of one value of n megabytes.
std::vector<std::string> configValue(const std::string& folder, std::size_t n) {
    writeConfigFile(folder, [&](ChunkedFile& file) {
        file.out += "custom.key=";
        for (std::size_t i = 0; i < n; ++i) {
            file.out += std::string(1000 * 1000, 'v');
            file.flush();
        }
        file.out += "\n";
    });
    return {};
}

std::vector<std::string> noEntries(const std::string&, std::size_t) { return {}; }

// A proxy's error page of n megabytes.
ServedAnswer errorPage(std::size_t n) {
    return {502, "text/html", "<html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1>",
            "<p>The upstream server did not answer in time.</p>\n", "</body></html>\n", n * 1000 * 1000};
}

// A space of n megabytes: a JSON object whose one member is that long.
ServedAnswer largeSpace(std::size_t n) {
    return {200, "application/json", R"({"id":"7","padding":")", std::string(1000, 'p'), "\"}", n * 1000 * 1000};
}

}  // namespace

const std::vector<GrowthInput>& growthInputs() {
    static const std::vector<GrowthInput> inputs{
        {"same-named", "same-named JUnit suites, an empty one after each", 2000, "suites", Memory::free, sameNamedSuites},
        {"empty-suites", "empty JUnit suites beside non-empty ones", 60000, "suites", Memory::free, emptySuites},
        {"empty-testcases", "empty Result TestCases beside non-empty ones", 60000, "TestCases", Memory::free, emptyResultCases},
        {"case-attributes", "attributes on one JUnit testcase", 10000, "attributes", Memory::free, caseAttributes},
        {"site-attributes", "attributes on the CTest Site", 10000, "attributes", Memory::free, siteAttributes},
        {"jacoco-classes", "JaCoCo classes without sourcefilename", 5000, "classes", Memory::free, jacocoWithoutSourceFileNames},
        {"dot-parts", "\"/.\" parts of a source path", 50000, "parts", Memory::free, dotPartsPath},
        {"escaped-log-line", "'&', '<' and quotes in one {lint} log line", 200000, "bytes", Memory::free, escapedLogLine},
        {"undeclared-classes", "class names not declared in the source root", 5000, "classes", Memory::free, undeclaredClasses},
        {"findings-one-line", "checkstyle findings on one line of one file", 10000, "findings", Memory::free, findingsOnOneLine},
        {"merged-findings", "the same, in two reports merged", 6000, "findings", Memory::free, mergedFindings},
        {"unclosed-attachments", "unclosed [[ATTACHMENT| markups in system-out", 2500, "markups", Memory::free, unclosedAttachments},
        {"failure-text", "a failure text of short lines", 25, "MB", Memory::perInputByte, largeFailureText},
        {"context-copies", "properties x class names given the suite context", 250, "each", Memory::growth, contextCopies},
        {"command-line-words", "entries on the command line naming no file", 20000, "words", Memory::growth,
         commandLineWords, {"Error: non-existing result file "}},
        {"name-value-words", "NAME=VALUE words on the command line", 20000, "words", Memory::growth, nameValueWords},
        {"deep-bullseye", "Bullseye folders nested deep with long names", 60, "levels", Memory::growth, deepBullseyeFolders},
        {"deep-nunit", "NUnit namespaces nested deep with long names", 60, "levels", Memory::growth, deepNUnitNamespaces},
        {"expected-block", "a failure text that is one \"Expected\" block", 25, "MB", Memory::perInputByte, expectedBlock},
        {"lists-named-twice", "list files each naming the next twice", 15, "lists", Memory::growth, listsNamedTwice},
        {"listed-entries", "entries of a list file naming no file", 300000, "entries", Memory::growth, listedEntries,
         {"Error: non-existing result file "}},
        {"self-naming-variable", "$A with A set to $A n times, in a list", 100, "times", Memory::flat,
         selfNamingVariable, {"Error: non-existing result file ", "Error: list file "}, selfNamingValue},
        {"config-section", "k=v lines under one long [section]", 32, "KB", Memory::growth, configSection, {},
         configHomeIn},
        {"config-keys", "different keys under one long [section]", 32, "KB", Memory::growth, configSectionKeys, {},
         configHomeIn},
        {"config-value", "one value of the configuration file", 16, "MB", Memory::perInputByte, configValue, {},
         configHomeIn},
        {"error-answer", "the body of a server's error answer", 25, "MB", Memory::flat, noEntries,
         {"Unable to proceed. Unable to access \"space\" space"}, nullptr, errorPage},
        {"large-answer", "a success answer past the API's bound", 20, "MB", Memory::flat, noEntries,
         {"Unable to proceed. "}, nullptr, largeSpace},
    };
    return inputs;
}

}  // namespace vxbench
