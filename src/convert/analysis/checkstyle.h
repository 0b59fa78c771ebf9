// Reads checkstyle XML (a `checkstyle` root with `file` and `error` elements), which many linters write.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// Reads the document whose root is the current element into a "Static Analysis" suite made on
// the temporary suite `suite`.
void readCheckstyleReport(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
