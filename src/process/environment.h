// Setting many environment variables at once.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zol {

// Sets each NAME to its VALUE, overwriting, in order, as one setenv() per variable would (a
// name already set keeps its place, a new one is added at the end, the last value of a name
// wins), but in one pass over the environment: setenv() searches the whole environment each
// time. The client and the programs it starts see the result. Names hold no '='.
void setEnvironmentVariables(const std::vector<std::pair<std::string, std::string>>& variables);

}  // namespace zol
