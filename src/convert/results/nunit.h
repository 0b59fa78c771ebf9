// Reads NUnit results (a `test-run` root from NUnit 3, a `test-results` root from NUnit 2 and
// from PowerShell's Pester) into fixture suites and cases.
#pragma once

#include "report/case.h"
#include "report/suite.h"
#include "xml/xml_context.h"

#include <string>

namespace zol {

// Reads the current element as a container level (the root, `results`, and `test-suite`
// elements that are not fixtures): assemblies, namespaces and plain suites are walked through,
// every fixture below becomes a suite of the report, in folder suites that mirror the source
// tree when a source root is known.
void readNUnitRun(XmlContext& context, reporter::Suite& report);

// Reads the current `test-suite` element into the fixture suite. `location` is the path taken
// as its source file; `nested` is true for levels folded into a fixture read already.
void readNUnitSuite(XmlContext& context, reporter::Suite& fixture, const std::string& location, bool nested);

// Reads the current `test-case` element into the case.
void readNUnitCase(XmlContext& context, reporter::Case& testCase);

}  // namespace zol
