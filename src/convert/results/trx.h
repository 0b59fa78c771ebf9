// Reads Visual Studio test results (TRX, a `TestRun` root) into class suites and cases.
#pragma once

#include "report/case.h"
#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// Reads the current `TestRun` element into the temporary suite: one suite per test class,
// in folder suites that mirror the source tree when a source root is known. Throws
// `zol::ErrorBase` for a result without a test id.
void readTrxRun(XmlContext& context, reporter::Suite& suite);

// Reads the current result element's timing, outcome, output and result files into the case,
// already named and described. `report` is the suite the run is read into.
void readTrxResult(XmlContext& context, reporter::Case& testCase, const reporter::Suite& report);

}  // namespace zol
