// Reads an OpenCover XML report (a "CoverageSession" root with a "Summary"): one case per module
// that was not skipped, one annotation per file of its file table.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

namespace zol {

// Reads the root (the current element) into the coverage suite the dispatch made for it.
void readOpenCoverModules(XmlContext& context, reporter::Suite& coverage);

}  // namespace zol
