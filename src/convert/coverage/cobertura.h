// Reads a Cobertura coverage report (a "coverage" root with "line-rate"): one case per package,
// one annotation per class, figures counted from the class's methods and lines.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// The entry step: the root's time stamp and source folder, then the "Code Coverage" suite.
void readCoberturaEntry(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
