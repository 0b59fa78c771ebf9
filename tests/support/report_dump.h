// Report trees in tests: built with fixed times, and shown as plain text (one object per line)
// so that two trees compare with one EXPECT_EQ.
#pragma once

#include "report/suite.h"

#include <string>

namespace vxtest {

// Every field that the reporter XML carries, in document order: annotations (container order)
// and custom data first, then suites and cases in the order of adding. Suites show their
// effective type and the total duration of their subtree; annotation content is shown as its
// size and a checksum. The root's own fields are left out.
std::string dumpReportTree(const zol::reporter::Suite& root);

// A case with the status, a fixed duration and a fixed start time, so written files compare.
zol::reporter::Case* addFixedCase(zol::reporter::Suite& suite, const std::string& name,
                                  zol::reporter::CaseStatus status, double duration);
// A suite with a fixed start time and the given stored type.
zol::reporter::Suite* addFixedSuite(zol::reporter::Suite& parent, const std::string& name,
                                    zol::reporter::SuiteType type = zol::reporter::SuiteType::none);

}  // namespace vxtest
