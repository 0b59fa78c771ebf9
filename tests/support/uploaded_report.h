// Reads back the reporter XML a push uploaded: its tree, the suites whose count attributes do
// not match their cases, and the errors recorded on the Environment annotation.
#pragma once

#include "report/suite.h"
#include "support/junit_corpus.h"

#include <string>
#include <vector>

namespace vxtest {

struct UploadedReport {
    zol::reporter::Suite root{"report"};
    std::vector<std::string> miscounted;     // suites whose count attributes differ from their cases
    std::vector<std::string> errorComments;  // the ERROR comments of the Environment annotation
};

// Fills `report` from the uploaded body; a test failure when it is not reporter XML.
void readUploaded(const std::string& body, UploadedReport& report);

}  // namespace vxtest
