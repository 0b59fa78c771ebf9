// The push command: one report from the result entries, uploaded into a result set of a space
// or written to a file: URL.
#pragma once

#include "client/server_json.h"

#include <string>
#include <vector>

namespace zol {

class SpaceSession;
namespace reporter {
class Suite;
}

// Runs a whole push over an open connection. Failures that stop it are exceptions.
void pushCommand(SpaceSession& connection, const std::vector<std::string>& entries);

// Copies the report to a file: URL, or uploads it (when the path is not empty) and creates or
// updates the result set the mode and the name ("name[/folder/path]") ask for.
void uploadResult(SpaceSession& connection, const std::string& filePath, const std::string& name,
                  const std::string& mode, const std::string& description, const ResultSetFacts& facts);

// Sets the suite's "link_coverage" from the links (the last valid one wins); an unknown link
// type is reported. True when there was any link.
bool addCoverageLinks(const std::vector<std::string>& links, reporter::Suite& suite);

}  // namespace zol
