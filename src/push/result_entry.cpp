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
#include <string_view>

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

bool expandVariables(std::string& text, std::size_t maxLength) {
    // Every list line is expanded: the pattern is compiled once, which costs more than the
    // matching of a line.
    static const boost::regex reference(kEnvironmentReferencePattern);
    for (int pass = 0; pass < 3; ++pass) {
        std::string expanded;
        auto rest = text.cbegin();
        // Checked as the text grows, so that no pass builds more than the limit allows.
        const auto append = [&](auto first, auto last) {
            if (static_cast<std::size_t>(last - first) > maxLength - expanded.size()) return false;
            expanded.append(first, last);
            return true;
        };
        for (boost::sregex_iterator it(text.cbegin(), text.cend(), reference), end; it != end; ++it) {
            const boost::smatch& match = *it;
            if (!append(rest, match[0].first)) return false;
            for (std::size_t group = 1; group < match.size(); ++group) {
                if (!match[group].matched) continue;
                if (const char* value = std::getenv(match[group].str().c_str());
                    value && !append(value, value + std::strlen(value)))
                    return false;
                break;
            }
            rest = match[0].second;
        }
        if (!append(rest, text.cend())) return false;
        if (expanded == text) return true;
        text = std::move(expanded);
    }
    return true;
}

ListFile readListFile(const std::string& path, const std::function<bool(const FileIdentity&)>& skip) {
    const auto identityOf = [](const struct stat& status) { return FileIdentity{status.st_dev, status.st_ino}; };
    ListFile list;
    bool skipped = false;
    TrustedFileRules rules;
    rules.maxBytes = kMaxListFileBytes;
    rules.acceptStreams = true;
    if (skip) {
        rules.distrust = [&](const struct stat& status) -> std::optional<std::string> {
            skipped = skip(identityOf(status));
            return skipped ? std::optional<std::string>("it was read before") : std::nullopt;
        };
    }
    TrustedFile file = readTrustedFile(path, rules);
    if (file.outcome == TrustedFile::Outcome::failed && outOfDescriptors(file.error))
        throw ErrorBase("Unable to open the list file \"%s\": %s", path.c_str(), std::strerror(file.error));
    if (file.outcome == TrustedFile::Outcome::refused && skipped) {
        list.outcome = ListFile::Outcome::skipped;
        list.identity = identityOf(file.status);
        return list;
    }
    if (!file.read()) {
        list.missing = file.outcome == TrustedFile::Outcome::missing;
        // Named, so the user sees what the path holds instead of a list.
        list.reason = file.outcome == TrustedFile::Outcome::not_regular ? "it is " + fileKind(file.status)
                                                                        : file.reason(kMaxListFileBytes);
        return list;
    }
    list.outcome = ListFile::Outcome::read;
    list.identity = identityOf(file.status);
    list.content = std::move(file.content);
    return list;
}

bool namesNoEntry(std::string_view line) {
    const std::string_view text = trimmed(line);
    return text.empty() || text.front() == '#';
}

std::optional<std::string> listFileEntry(std::string_view line) {
    if (namesNoEntry(line)) return std::string();
    std::string entry(trimmed(line));
    if (entry.front() == '"' && entry.back() == '"') {
        // A lone quote is both the first and the last character and leaves nothing.
        entry = entry.size() >= 2 ? entry.substr(1, entry.size() - 2) : std::string();
    }
    if (!expandVariables(entry, kMaxListedEntryLength)) return std::nullopt;
    return entry;
}

}  // namespace zol
