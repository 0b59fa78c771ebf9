// Reads cppcheck's XML report (a `results` root with a `cppcheck` child and `errors`).
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// Reads the document whose root is the current element into a "Static Analysis" suite made on
// the temporary suite `suite`.
void readCppcheckReport(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
