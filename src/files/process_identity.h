// Process-wide names: the Environment annotation's id and the pid text of temporary files.
#pragma once

#include <string>

namespace zol {

// "<pid>@<host>", or the pid alone when the host name cannot be read; computed once.
const std::string& environmentId();

// The decimal process id; computed once.
const std::string& processIdString();

}  // namespace zol
