// Reads the issues XML that Android Lint writes (an `issues` root with `issue` and `location` elements).
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// Reads the document whose root is the current element into a "Static Analysis" suite made on
// the temporary suite `suite`.
void readIssuesReport(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
