// The CI record's defaults.
#include "config/ci_info.h"

#include <boost/filesystem/operations.hpp>

namespace zol {

CIInfo::CIInfo(std::string serviceName)
    : service(std::move(serviceName)), buildDir(boost::filesystem::current_path().string()) {}

}  // namespace zol
