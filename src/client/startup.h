// Preparing the process environment before the command line is read.
#pragma once

#include <string>

namespace zol {

// Locale, PATH with the test runner's bin folder (or the client's own folder) in front,
// GAVREL_DIR, and HTTP_PROXY/HTTPS_PROXY copied to each other when only one is set.
void setupEnvironment();

// The absolute, lexically normal path of the running executable; empty when unknown.
std::string executablePath();

}  // namespace zol
