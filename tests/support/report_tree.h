// A readable text of a whole report tree, so tests can compare trees as a whole.
#pragma once

#include "report/suite.h"

#include <string>

namespace vxtest {

// One line per object in `children` order, indented by depth: the kind, the name in quotes,
// then the fields that are not at their initial value (start times and clocks left out).
// Annotation content is shown decompressed.
std::string reportTree(const zol::reporter::ReportObject& root);

}  // namespace vxtest
