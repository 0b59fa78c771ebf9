// Reads a JaCoCo XML report (a "report" root with packages, also inside "group" elements): one
// case per package, one annotation per source file, figures from the "counter" elements.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// The entry step: the session's id and start time, then the "Code Coverage" suite.
void readJaCoCoEntry(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
