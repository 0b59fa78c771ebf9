// The credential variables of the CI services and their placeholders in saved texts.
#include "credentials/ci_secrets.h"

#include <boost/algorithm/string/replace.hpp>

#include <cstdlib>

namespace zol::ci {

namespace {

const char* const kSecretVariables[] = {"CF_API_KEY"};

std::string placeholder(const char* name) {
    return std::string("${") + name + "}";
}

}  // namespace

std::string concealSecrets(std::string text) {
    for (const char* name : kSecretVariables) {
        const char* value = std::getenv(name);
        if (value && *value) boost::algorithm::replace_all(text, value, placeholder(name));
    }
    return text;
}

std::string revealSecrets(std::string text) {
    for (const char* name : kSecretVariables)
        if (const char* value = std::getenv(name)) boost::algorithm::replace_all(text, placeholder(name), value);
    return text;
}

}  // namespace zol::ci
