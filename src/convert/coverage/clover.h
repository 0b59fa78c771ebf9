// Reads a Clover coverage report (a "coverage" root with "clover" or "generated"): one case per
// package and "." for the project's own files, one annotation per file.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// The entry step: the "generated" time, then the "Code Coverage" suite of the first project.
void readCloverEntry(XmlContext& context, reporter::Suite& suite);

}  // namespace zol
