// Credentials that a CI record carries (the Codefresh API key in its API reference) are kept
// out of saved files: a saved text names the variable instead, and reading puts the value back.
#pragma once

#include <string>

namespace zol::ci {

// Every value of a credential variable in `text` replaced by "${NAME}".
std::string concealSecrets(std::string text);
// Every "${NAME}" of a credential variable that is set replaced by its value.
std::string revealSecrets(std::string text);

}  // namespace zol::ci
