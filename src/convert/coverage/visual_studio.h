// Reads the Visual Studio coverage XML (a "CoverageDSPriv" root): one case per module, one
// annotation per source file of its methods, line and block counts as child elements.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// The entry step: the "Code Coverage" suite, its children in name order.
void readVsCoverageEntry(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
