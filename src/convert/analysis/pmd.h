// Reads PMD's XML report (a `pmd` root with `file` and `violation` elements).
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// Reads the document whose root is the current element into a "Static Analysis" suite made on
// the temporary suite `suite`.
void readPmdReport(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
