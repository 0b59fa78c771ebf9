// Reads CTest's dashboard results (Testing/<tag>/Test.xml: a `Site` root with a `Testing`
// child) into a suite per test folder and a case per test.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

#include <cstddef>

namespace zol {

// The most bytes one compressed output value may inflate to; the rest is dropped with a note,
// so a small file can never make the client run out of memory.
inline constexpr std::size_t kCTestOutputLimit = 32u << 20;

// Reads the `Site` element (the current element) into the temporary suite. Throws
// `zol::ErrorBase` for a test without a path.
void readCTestSite(XmlContext& context, reporter::Suite& report);

// Reads the current `Test` element into the suite of its folder.
void readCTestTest(XmlContext& context, reporter::Suite& suite);

// Reads the current `Results` element: duration, exit code and value, command line, output.
void readCTestMeasurements(XmlContext& context, reporter::Case& testCase);

}  // namespace zol
