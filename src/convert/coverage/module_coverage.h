// Reads the module coverage XML of the Visual Studio tools (a "results" root with "modules"):
// one case per module, one annotation per source file, counts as attributes.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// The entry step: the "Code Coverage" suite of the first "modules" element.
void readModuleCoverageEntry(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
