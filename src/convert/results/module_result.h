// Reads result files of the Result/Module/TestCase form (a `Result` root with `suite_name` and
// `report_version`): a folder suite per module and ABI, a suite per test case, a case per test.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// Reads the `Result` element (the current element) into the temporary suite. Throws
// `zol::ErrorBase` for a module or test case without a name.
void readModuleResult(XmlContext& context, reporter::Suite& report);

// Reads the current `TestCase` element; every test of it lasted `durationPerTest` milliseconds.
void readModuleTestCase(XmlContext& context, reporter::Suite& suite, double durationPerTest);

// Reads the current `Test` element: status, failure, log and screenshot files, metrics.
void readModuleTest(XmlContext& context, reporter::Case& testCase);

}  // namespace zol
