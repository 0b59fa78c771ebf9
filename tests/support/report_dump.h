// A report tree as plain text, one object per line, so two trees compare with one EXPECT_EQ.
#pragma once

#include <string>

namespace zol::reporter {
class Suite;
}

namespace vxtest {

// Every field that the reporter XML carries, in document order: annotations (container order)
// and custom data first, then suites and cases in the order of adding. Suites show their
// effective type and the total duration of their subtree; annotation content is shown as its
// size and a checksum. The root's own fields are left out.
std::string dumpReportTree(const zol::reporter::Suite& root);

}  // namespace vxtest
