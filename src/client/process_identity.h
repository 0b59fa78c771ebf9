// Process-wide names: the Environment annotation's id, the pid text of temporary files and the
// temporary folder.
#pragma once

#include <string>

namespace zol {

// "<pid>@<host>", or the pid alone when the host name cannot be read; computed once.
const std::string& environmentId();

// The decimal process id; computed once.
const std::string& processIdString();

// TMPDIR when it names a folder, else "/tmp" when it is one, else the working folder.
std::string temporaryFolder();

}  // namespace zol
