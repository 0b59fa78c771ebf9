// A report file converted on its own as the client converts it: through the root-element dispatch
// into a fresh folder suite, so a test can compare what a push made of the file with the file alone.
#pragma once

#include "report/suite.h"

#include <memory>
#include <string>
#include <vector>

namespace vxtest {

// The metadata text goes to the reader (the source root of test results), the base path to the
// readers that place findings.
std::unique_ptr<zol::reporter::Suite> convertFile(const std::string& path, const std::string& metadata = "",
                                                  const std::string& basePath = "");

// The cases of the file read on its own, as caseList shows them.
std::vector<std::string> directCases(const std::string& path);

}  // namespace vxtest
