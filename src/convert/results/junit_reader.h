// Reads JUnit-style XML (a `testsuites` or `testsuite` root) into suites and cases.
//
// Many frameworks write this format, each with its own habits for names, files and nesting, so
// the reader first works out which one wrote the file (the producer) and lets that decide how
// names are cleaned, which source file declares a suite and where its cases go.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace zol {

// Reads a JUnit root (the current element) into the temporary suite, the producer still unknown.
void readJUnitReport(XmlContext& context, reporter::Suite& suite);

// Reads the current element (`testsuites` or `testsuite`) into `suite`. `producer` is shared
// by everything read from one root: a value found on the way holds for what follows.
void readJUnitSuite(XmlContext& context, reporter::Suite& suite, std::string& producer);

// Reads the content of the current `testsuite` element into `suite`, made for it; `file` is the
// suite's source file and `contextDescription` describes its "Context" annotation.
void readJUnitSuiteContent(XmlContext& context, reporter::Suite& suite, std::string& producer, std::string file,
                           const std::string& contextDescription);

// Reads the current `testcase` element's outcome, failures, output and properties into `testCase`.
void readJUnitCase(XmlContext& context, reporter::Case& testCase);

// Where the cases of one class went when a source root is known.
struct JUnitClassPlacement {
    std::string producer, className, file;  // as the case gave them
    std::string placedClassName, placedFile, folder;
};

// What the cases of one `testsuite` element share while they are placed.
struct JUnitSuiteReading {
    reporter::Suite& suite;                    // the suite read from the element
    std::string& producer;
    std::string& file;                         // the suite's source file, as known so far
    const std::string& hostname;
    reporter::Annotation* context;             // the suite's "Context" annotation
    std::vector<reporter::Suite*> classSuites;  // class suites that received cases, each once
    std::unordered_set<const reporter::Suite*> classSuitesSeen;
    // The class suite found last, with its holder and name: cases of one class come together.
    reporter::Suite* lastClassSuite = nullptr;
    const reporter::Suite* lastClassHolder = nullptr;
    std::string lastClassName;
    // The class placed last: placing one asks the file system, and cases of one class come together.
    std::optional<JUnitClassPlacement> lastPlacement;
};

// Places the current `testcase` element in the suite or in a class suite and reads it.
void readJUnitTestcase(XmlContext& context, JUnitSuiteReading& reading);

}  // namespace zol
