// Configuration file bytes through the store's reader and through the save's editing of the
// file's lines: whatever the file holds, a text edited with no change is the file itself, and an
// edited text reads back as the file's settings with the changes made, from the file as it is
// and from nothing alike.
#include "fuzz_support.h"

#include "config/config_file.h"
#include "config/config_lines.h"

#include <sstream>

namespace {

// The settings that a text reads as, or a loud stop when it does not read.
zol::ConfigValues readBack(const std::string& name, const std::string& text) {
    const std::string path = zol::fuzz::writeScratchFile(name, text);
    zol::ConfigValues values;
    if (!zol::readConfigFile(path, values, true)) zol::fuzz::fail("an edited text is not read", text);
    return values;
}

void expectSame(const zol::ConfigValues& read, const zol::ConfigValues& expected, const std::string& text) {
    if (read == expected) return;
    std::ostringstream shown;
    shown << text << "--- read as\n";
    zol::writeConfigValues(shown, read);
    shown << "--- instead of\n";
    zol::writeConfigValues(shown, expected);
    zol::fuzz::fail("an edited text reads back differently", shown.str());
}

// A new value for a key the file has, varied by the key's place: some need quotes, some none.
std::string newValue(const std::string& value, std::size_t place) {
    switch (place % 4) {
        case 0: return std::string(value.rbegin(), value.rend());
        case 1: return value + "#\n \"\\";
        case 2: return " " + value;
        default: return "v" + std::to_string(place);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(zol::fuzz::bytesOf(data, size));
    const std::string path = zol::fuzz::writeScratchFile("config", bytes);
    zol::ConfigValues values;
    std::string text;
    if (!zol::readConfigFile(path, values, true, nullptr, &text)) {
        if (!values.empty()) zol::fuzz::fail("a refused file added settings", path);
        return 0;
    }
    if (text != bytes) zol::fuzz::fail("the text read is not the file's", text);
    if (zol::editConfigText(text, {}) != text) zol::fuzz::fail("an edit without changes changed the text", text);

    // Changes as a save makes them: keys of the file given new values or removed, and the keys
    // a command sets, new to the file or not.
    zol::ConfigChanges changes;
    std::size_t place = 0;
    for (const auto& [key, value] : values) {
        if (place % 3 == 0) changes.emplace(key, std::nullopt);
        else if (place % 3 == 1) changes.emplace(key, newValue(value, place));
        ++place;
    }
    for (const char* key : {"remote.domain", "remote.project", "remote.space", "ci.url"})
        changes.emplace(key, std::string("https://u:pa#ss@h/") + key);
    zol::ConfigValues expected = values;
    zol::ConfigValues fresh;
    for (const auto& [key, value] : changes) {
        if (!value) {
            expected.erase(key);
            continue;
        }
        expected[key] = *value;
        fresh[key] = *value;
    }
    const std::optional<std::string> edited = zol::editConfigText(text, changes);
    if (!edited) zol::fuzz::fail("the changes could not be written", text);
    expectSame(readBack("edited", *edited), expected, *edited);
    const std::optional<std::string> made = zol::editConfigText({}, changes);
    if (!made) zol::fuzz::fail("the changes could not be written into nothing", text);
    expectSame(readBack("made", *made), fresh, *made);
    return 0;
}
