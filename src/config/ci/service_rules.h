// The shape every CI service reader shares: which variables fill which fields of the CI record,
// as a table, so that a service is a list of rows rather than a function of its own.
#pragma once

#include "config/ci_info.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zol::ci {

// The value of an environment variable; none when it is not set (set but empty is a value).
std::optional<std::string> variable(const char* name);
bool isSet(const char* name);

// "refs/heads/x" gives "x"; any other text (also "refs/heads/" alone) stays as it is.
std::string stripHeads(std::string ref);
// "refs/tags/x" gives "x"; any other text gives the empty text.
std::string tagOfRef(const std::string& ref);
// "scheme://host" of a URL, without credentials or path.
std::string urlBase(const std::string& url);

using Field = std::string CIInfo::*;

// One field of the record and where it comes from: the first template whose variables are
// all set wins. A template is literal text with "${NAME}" pieces; "${NAME}" alone is the plain
// variable. Nothing changes when no template can be filled.
struct Rule {
    Field field;
    std::vector<const char*> templates;
    std::string (*adjust)(std::string) = nullptr;  // applied to the value taken
};

// A variable that marks a pull request, with the rows that hold only then. The first source
// whose variable is set, not empty and not `notPullRequest` gives the pull-request number.
struct PullRequestSource {
    const char* variable;
    std::vector<Rule> rules;
};

struct ServiceRules {
    std::vector<Rule> rules;
    std::vector<PullRequestSource> pullRequest;
    const char* notPullRequest = nullptr;  // a value of the variable that means "no pull request"
    bool sourceIsBranch = false;           // in a pull request the build's branch is its source
    void (*finish)(CIInfo&) = nullptr;     // what no row can say, run last
};

// Fills the record from the rules: the rows, then (in a pull request) the number, the source
// branch and the pull-request rows, then `finish`.
void readService(CIInfo& info, const ServiceRules& rules);

}  // namespace zol::ci
