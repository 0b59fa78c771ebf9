// Push summary text, build option checks and coverage link values.
#include "push/push_summary.h"

#include "credentials/run_secrets.h"
#include "files/trusted_file.h"
#include "repo/repository_spec.h"
#include "system/paths.h"
#include "system/text.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

#include <string_view>

namespace fs = boost::filesystem;

namespace zol {
namespace {

// True when the text has more than that many characters.
bool longerThan(const std::string& text, std::size_t characters) {
    // utf8Head cuts on whole characters, so its result has fewer bytes than the text exactly when
    // something was cut off. Comparing byte sizes is then enough, without counting characters.
    return utf8Head(text, characters).size() < text.size();
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string maskLinkToken(const std::string& link) {
    const std::size_t at = link.find('@');
    // Without an '@' there is no token, and with one at the start the token is empty: both come
    // back unchanged. "abc@codecov" becomes "***@codecov".
    if (at == std::string::npos || at == 0) return link;
    return std::string(at, '*') + link.substr(at);
}

void PushSummary::addEntry(const std::string& entry) {
    // Set even when the text is already too long to take the entry, since `finish` trims and cuts
    // only when there were entries.
    hasEntries_ = true;
    // Masked before the cut: a cut could keep a piece of a password that masking no longer finds.
    if (!longerThan(text_, 99)) text_ += quoted(shownArgument(entry)) + " ";
}

std::string PushSummary::finish(const std::string& mode, const std::string& name,
                                const std::string& repo, const std::vector<std::string>& links,
                                const ResultSetFacts& facts) const {
    std::string summary = text_;
    if (hasEntries_) {
        // Drops the blank that `addEntry` leaves after the last entry, so it neither counts
        // towards the 100 characters nor doubles the one before '?'.
        boost::algorithm::trim_right_if(summary, [](char c) { return c == ' '; });
        // 50 characters of the head, 3 dots and 47 of the tail make 100 again. The options added
        // below are not cut.
        if (longerThan(summary, 100))
            summary = std::string(utf8Head(summary, 50)) + "..." + std::string(utf8Tail(summary, 47));
    }
    summary += shownText(" ?" + mode + "#" + name);
    if (!repo.empty()) summary += " --repo=" + quoted(shownRepositoryWord(repo));
    for (const std::string& link : links) summary += " --link=" + quoted(maskLinkToken(link));
    if (!facts.buildUrl.empty())
        summary += " --build-url=" + quoted(shownArgument(facts.buildUrl, WordReading::address));
    // Needs no masking: `runPush` clears every status that `isBuildStatus` does not accept.
    if (!facts.buildStatus.empty()) summary += " --build-status=" + quoted(facts.buildStatus);
    if (facts.buildStart > 0)
        summary += " --build-times=" +
                   quoted(std::to_string(facts.buildStart) + ":" + std::to_string(facts.buildEnd));
    return summary;
}

std::optional<std::pair<std::int64_t, std::int64_t>> parseBuildTimes(const std::string& text) {
    static const boost::regex pattern(R"(^\s*(\d+):(\d+)\s*$)");
    boost::smatch match;
    if (!boost::regex_match(text, match, pattern)) return std::nullopt;
    // More digits than a time can have would overflow; such a time is no time.
    if (match[1].length() > 12 || match[2].length() > 12) return std::nullopt;
    // At most 12 digits are left here, which fit into 64 bits, so neither conversion can throw.
    const std::int64_t start = std::stoll(match[1].str());
    const std::int64_t end = std::stoll(match[2].str());
    // Equal times pass, as in "100:100". Checking only the end against the limit covers the start
    // too, which is not after it.
    if (start == 0 || start > end || end > kLatestTime) return std::nullopt;
    return std::make_pair(start, end);
}

bool isBuildStatus(const std::string& status) {
    return status == "success" || status == "failure" || status == "error";
}

namespace {

// A Codecov settings file is a few lines; a larger one is not read.
constexpr std::size_t kMaxCodecovFileBytes = std::size_t{1} << 20;

std::string codecovRange(const fs::path& folder) {
    fs::path file = folder / ".codecov.yml";
    boost::system::error_code error;
    // The second name is tried only when the first does not exist; the two files are never
    // combined.
    if (!fs::exists(file, error)) file = folder / "codecov.yml";
    TrustedFileRules rules;
    rules.maxBytes = kMaxCodecovFileBytes;
    const std::string content = readTrustedFile(file.string(), rules).content;  // empty when not read
    // A view into `content`, which has to live as long as the loop.
    std::string_view rest = withoutByteOrderMark(content);
    for (std::string_view whole; takeLine(rest, whole);) {
        const std::string_view line = trimmed(whole);
        // The file is searched line by line, not parsed as YAML: the first "range:" counts at
        // whatever depth it stands.
        if (!line.starts_with("range:")) continue;
        const std::size_t comment = line.find('#');
        // Skips the 6 characters of "range:" and stops before a '#', which can only come after
        // them. "range: 60..80 # x" has it at 14, so 8 characters are taken and trimmed to
        // "60..80".
        std::string range(line.substr(6, comment == std::string_view::npos ? comment : comment - 6));
        boost::algorithm::trim_if(range, [](char c) { return c == ' ' || c == '\t' || c == '"'; });
        return range;
    }
    return "70...100";
}

}  // namespace

std::optional<std::string> coverageLinkValue(const std::string& link, const std::string& folder) {
    const std::size_t at = link.find('@');
    // Splits at the first '@', as `maskLinkToken` does, so "a@b@codecov" has the unknown type
    // "b@codecov".
    const std::string type = at == std::string::npos ? link : link.substr(at + 1);
    if (type == "codecov")
        return link + ".io?range=" + codecovRange(fs::path(absolutePath(folder)).lexically_normal());
    if (type == "codeclimate") return link + ".com?range=50...50";
    if (type == "coveralls") return link + ".io?range=80...90";
    // `addCoverageLinks` reports such a link as an error and goes on with the next.
    return std::nullopt;
}

}  // namespace zol
