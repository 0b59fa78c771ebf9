// The client's name and version, from the project version.
#include "system/product.h"

namespace zol {

const char* const kWebSite = "https://www.vorlandix.com";
const char* const kClientVersion = VX_VERSION ".8207774381";
const char* const kProductVersion = "Vorlandix/" VX_VERSION;

}  // namespace zol
