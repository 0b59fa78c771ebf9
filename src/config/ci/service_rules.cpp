// Reading a CI record from a service's table of variables.
#include "config/ci/service_rules.h"

#include "config/url.h"

#include <cstdlib>

namespace zol::ci {

namespace {

// The template's text with every "${NAME}" replaced, or none when a named variable is unset.
std::optional<std::string> fill(const std::string& text) {
    std::string value;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("${", at);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('}', open);
        value.append(text, at, open - at);
        const std::optional<std::string> piece = variable(text.substr(open + 2, close - open - 2).c_str());
        if (!piece) return std::nullopt;
        value += *piece;
        at = close + 1;
    }
    if (at < text.size()) value.append(text, at);
    return value;
}

void apply(CIInfo& info, const std::vector<Rule>& rules) {
    for (const Rule& rule : rules) {
        for (const char* text : rule.templates) {
            if (std::optional<std::string> value = fill(text)) {
                info.*rule.field = rule.adjust ? rule.adjust(std::move(*value)) : std::move(*value);
                break;
            }
        }
    }
}

}  // namespace

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool isSet(const char* name) {
    return std::getenv(name) != nullptr;
}

std::string stripHeads(std::string ref) {
    static const std::string kHeads = "refs/heads/";
    if (ref.size() > kHeads.size() && ref.compare(0, kHeads.size(), kHeads) == 0) ref.erase(0, kHeads.size());
    return ref;
}

std::string tagOfRef(const std::string& ref) {
    static const std::string kTags = "refs/tags/";
    if (ref.size() > kTags.size() && ref.compare(0, kTags.size(), kTags) == 0) return ref.substr(kTags.size());
    return {};
}

std::string urlBase(const std::string& url) {
    return Url(url, std::string()).base(false);
}

void readService(CIInfo& info, const ServiceRules& rules) {
    apply(info, rules.rules);
    for (const PullRequestSource& source : rules.pullRequest) {
        const std::optional<std::string> number = variable(source.variable);
        if (!number) continue;
        // An empty number, or the service's word for "none", is a build that is no pull request:
        // its branch must not be replaced by an absent target branch.
        if (number->empty() || (rules.notPullRequest && *number == rules.notPullRequest)) continue;
        info.prNumber = *number;
        if (rules.sourceIsBranch) info.prBranch = info.branch;
        apply(info, source.rules);
        break;
    }
    if (rules.finish) rules.finish(info);
}

}  // namespace zol::ci
