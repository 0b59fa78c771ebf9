// Reading the INI text of shortcut files through the command-line library's config-file parser.
#include "convert/text/shortcut.h"

#include "system/text.h"

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/parsers.hpp>

#include <algorithm>
#include <sstream>

namespace zol {
namespace {
// Stands in for "#" inside values while the parser, which takes "#" as a comment, reads them.
constexpr char kHashStandIn = '\x07';
}  // namespace

std::map<std::string, std::string> readIniFile(std::istream& in) {
    std::string rewritten;
    std::string raw;
    skipByteOrderMark(in);
    while (std::getline(in, raw)) {
        std::string line(trimmed(raw));
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() != '[') {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos) std::replace(line.begin() + equals, line.end(), '#', kHashStandIn);
        }
        rewritten += line;
        rewritten += '\n';
    }
    std::istringstream buffer(rewritten);
    const boost::program_options::parsed_options parsed =
        boost::program_options::parse_config_file(buffer, boost::program_options::options_description(), true);
    std::map<std::string, std::string> values;
    for (const boost::program_options::option& option : parsed.options) {
        std::string& value = values[option.string_key];
        if (option.value.empty()) continue;
        value = option.value.front();
        std::replace(value.begin(), value.end(), kHashStandIn, '#');
    }
    return values;
}

}  // namespace zol
