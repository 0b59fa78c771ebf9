// Result-entry syntax and environment references.
#include "push/result_entry.h"

#include "files/trusted_file.h"
#include "system/error.h"
#include "system/paths.h"
#include "system/text.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace zol {

// A name is one character that may start it and then any that may follow: written as one or
// more of the first kind and then any of the second, a long name without its closing character
// could be split between the two in quadratically many ways before the match gave up.
const char* const kEnvironmentReferencePattern =
    R"(%([_[:alnum:]][_[:alnum:]\.]*)%|\$([_[:alnum:]]+)|\$\(([_[:alnum:]][_[:alnum:]\.]*)\)|\$\{([_[:alnum:]][_[:alnum:]\.]*)\})";

std::optional<ResultEntry> parseResultEntry(const std::string& text) {
    // The text is trimmed first and the blanks after the folder are taken whole, so no run of
    // blanks can be split between two parts in many ways: a long line of blanks would make the
    // match backtrack beyond the library's limit (it then raises instead of answering).
    static const boost::regex pattern(R"((\[([^\]]*)\])?(?>\s*)(\+)?([^{]+)(\{([^}]*)\})?)");
    const std::string trimmed = boost::algorithm::trim_copy(text);
    boost::smatch match;
    if (!boost::regex_match(trimmed, match, pattern)) return std::nullopt;
    ResultEntry entry;
    entry.folder = boost::algorithm::trim_copy(match[2].str());
    entry.attach = match[3].matched;
    entry.path = boost::algorithm::trim_copy(match[4].str());
    entry.metadata = boost::algorithm::trim_copy(match[6].str());
    return entry;
}

void expandVariables(std::string& text, const std::string& pattern) {
    const boost::regex reference(pattern);
    for (int pass = 0; pass < 3; ++pass) {
        std::string expanded;
        auto rest = text.cbegin();
        for (boost::sregex_iterator it(text.cbegin(), text.cend(), reference), end; it != end; ++it) {
            const boost::smatch& match = *it;
            expanded.append(rest, match[0].first);
            for (std::size_t group = 1; group < match.size(); ++group) {
                if (!match[group].matched) continue;
                if (const char* value = std::getenv(match[group].str().c_str())) expanded += value;
                break;
            }
            rest = match[0].second;
        }
        expanded.append(rest, text.cend());
        if (expanded == text) return;
        text = std::move(expanded);
    }
}

std::optional<std::vector<std::string>> readListFile(const std::string& path) {
    TrustedFileRules rules;
    rules.maxBytes = kMaxListFileBytes;
    TrustedFile file = readTrustedFile(path, rules);
    if (file.outcome == TrustedFile::Outcome::failed && outOfDescriptors(file.error))
        throw ErrorBase("Unable to open the list file \"%s\": %s", path.c_str(), std::strerror(file.error));
    if (!file.read()) return std::nullopt;
    std::istringstream in(std::move(file.content));
    skipByteOrderMark(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
    return lines;
}

std::string listFileEntry(const std::string& line) {
    std::string entry = boost::algorithm::trim_copy(line);
    if (entry.empty() || entry.front() == '#') return {};
    if (entry.front() == '"' && entry.back() == '"') {
        // A lone quote is both the first and the last character and leaves nothing.
        entry = entry.size() >= 2 ? entry.substr(1, entry.size() - 2) : std::string();
    }
    expandVariables(entry, kEnvironmentReferencePattern);
    return entry;
}

}  // namespace zol
