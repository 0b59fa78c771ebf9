// Stand-in for CI detection and the names derived from CI facts until they are built:
// the client behaves as outside any CI service.
#include "config/ci_info.h"

namespace zol {

std::unique_ptr<CIInfo> detectCI() {
    return nullptr;
}

void CIInfo::completeFromGit() {}

std::string CIInfo::projectName() const {
    return std::string();
}

std::string CIInfo::spaceName() const {
    return std::string();
}

std::string CIInfo::buildName() const {
    return std::string();
}

}  // namespace zol
