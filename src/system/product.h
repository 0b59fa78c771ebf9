// What the client calls itself: its web site, its version and its product name.
#pragma once

namespace zol {

extern const char* const kWebSite;
// The client's version with its build number, as the version answer and the report show it.
extern const char* const kClientVersion;
// What the client names itself in its requests and reports: "Vorlandix/<major.minor>".
extern const char* const kProductVersion;

}  // namespace zol
