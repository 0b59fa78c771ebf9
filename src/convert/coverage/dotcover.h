// Reads a dotCover XML report (a "Root" root with "DotCoverVersion" or "CoveragePercent"): one
// case per assembly, one annotation per source file of its methods.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// Reads the root (the current element) into the coverage suite the dispatch made for it.
void readDotCoverReport(XmlContext& context, reporter::Suite& coverage);

}  // namespace zol
