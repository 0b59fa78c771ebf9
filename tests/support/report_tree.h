// A readable text of a whole report tree, so tests can compare trees as a whole.
#pragma once

#include "report/suite.h"

#include <string>
#include <vector>

namespace vxtest {

// One line per object in `children` order, indented by depth: the kind, the name in quotes,
// then the fields that are not at their initial value (start times and clocks left out).
// Annotation content is shown decompressed.
std::string reportTree(const zol::reporter::ReportObject& root);

// Every case below the suite as "folder/suite/case status", in the order of adding.
std::vector<std::string> caseList(const zol::reporter::Suite& root);

}  // namespace vxtest
