// Configuration file bytes through the store's reader; what it reads must survive a save and
// a second read unchanged.
#include "fuzz_support.h"

#include "config/config_file.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = zol::fuzz::writeScratchFile("config", zol::fuzz::bytesOf(data, size));
    zol::ConfigValues values;
    if (!zol::readConfigFile(path, values, true)) {
        if (!values.empty()) zol::fuzz::fail("a refused file added settings", path);
        return 0;
    }
    if (zol::saveConfigFile(path, values, false) != zol::SaveResult::saved)
        zol::fuzz::fail("the settings could not be saved", path);
    zol::ConfigValues again;
    if (!zol::readConfigFile(path, again, true) || again != values) {
        std::ostringstream shown;
        zol::writeConfigValues(shown, values);
        shown << "--- read back as\n";
        zol::writeConfigValues(shown, again);
        zol::fuzz::fail("saved settings read back differently", shown.str());
    }
    return 0;
}
