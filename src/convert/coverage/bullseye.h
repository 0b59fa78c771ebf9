// Reads a Bullseye coverage report (a "BullseyeCoverage" root of nested "folder" and "src"
// elements): folders chosen by the entry's metadata, or those holding files, become cases.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// The entry step: the build id and the report's folder and name on the "Context" annotation,
// then the "Code Coverage" suite.
void readBullseyeEntry(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
