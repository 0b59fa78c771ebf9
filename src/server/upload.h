// Sending a written report: to a file: URL, or to the server as a new or updated result set.
#pragma once

#include "server/server_json.h"
#include "system/messages.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace zol {

class SpaceSession;

// "full", "start", "add" or "finish".
bool isUploadMode(const std::string& mode);

// The same file, or the same absolute normal path when neither exists yet.
bool samePath(const boost::filesystem::path& a, const boost::filesystem::path& b);

// The result set an add or finish updates: by name, else the space's latest one.
std::string resultSetToUpdate(SpaceSession& connection, const std::string& spaceId, const std::string& name);

// Copies the report to a file: URL, or uploads it (when the path is not empty) and creates or
// updates the result set the mode and the name ("name[/folder/path]") ask for.
void uploadResult(SpaceSession& connection, const std::string& filePath, const std::string& name,
                  const std::string& mode, const std::string& description, const ResultSetFacts& facts,
                  bool metrics, Messages& messages);

}  // namespace zol
