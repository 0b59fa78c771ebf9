// Result-set rules of an upload: which result set, created or updated, and where the file goes.
#include "server/upload.h"

#include "files/file_replacement.h"
#include "server/server.h"
#include "server/space_session.h"
#include "system/error.h"
#include "system/paths.h"

#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace fs = boost::filesystem;

namespace zol {

// Delivers one report to where the push URL points: a file URL gets a copy on disk, while a server
// gets the file first and then a result set that refers to the id it returned. "full" and "start"
// create that result set, "add" and "finish" update an existing one, and "full" and "finish" mark
// it complete. The server path needs a connected session that is not a dry run, since it
// dereferences `server` and reads `spaceJson`.
bool isUploadMode(const std::string& mode) {
    return mode == "full" || mode == "start" || mode == "add" || mode == "finish";
}

// Asks the file system first, so two spellings linked to one file match. Otherwise the normalized
// absolute texts decide, which also works for paths that do not exist yet: "/a/./b" equals "/a/b".
bool samePath(const fs::path& a, const fs::path& b) {
    boost::system::error_code error;
    if (fs::equivalent(a, b, error)) return true;
    const auto normal = [](const fs::path& path) { return fs::path(absolutePath(path.string())).lexically_normal(); };
    return normal(a) == normal(b);
}

std::string resultSetToUpdate(SpaceSession& connection, const std::string& spaceId, const std::string& name) {
    if (name.empty()) {
        // Read from the answer fetched on connecting, so a result set made since then is not seen.
        std::string latest = jsonField(connection.spaceJson, "latest_result_set_id");
        if (latest.empty()) throw ErrorBase("Unable to find a result set to update: the space has none yet.");
        return latest;
    }
    try {
        std::string id = resultSetIdByName(*connection.server, spaceId, name);
        if (!id.empty()) return id;
        // Thrown inside the try on purpose: the handler below adds the result set's name to it, as
        // to a failed request.
        throw ErrorBase("Invalid server response - empty Result Set ID returned.");
    } catch (const ErrorBase& error) {
        throw ErrorBase("Unable to find \"%s\" result set to update. %s", name.c_str(), error.message().text().c_str());
    }
}


void uploadResult(SpaceSession& connection, const std::string& filePath, const std::string& name,
                  const std::string& mode, const std::string& description, const ResultSetFacts& facts,
                  bool metrics, Messages& messages) {
    const Url& url = connection.url;
    if (connection.isFile()) {
        const fs::path target = url.localPath();
        if (!filePath.empty()) {
            // A report that already lies at the target is not copied onto itself.
            const fs::path source = fs::path(absolutePath(filePath)).lexically_normal();
            // Where the source stays after a failure is the caller's to say.
            const FileReplacement copy =
                samePath(source, target) ? FileReplacement() : copyIntoFile(source.string(), target.string());
            if (!copy.done())
                throw std::runtime_error("The report could not be written to \"" + target.string() + "\" because " +
                                         copy.reason + copy.aftermath() + ".");
        }
        messages.line("  " + target.string());
        return;
    }
    // Checked only for a server; a file URL returns above whatever the mode.
    if (!isUploadMode(mode)) throw std::runtime_error("Unknown upload mode.");

    const std::clock_t started = std::clock();
    messages.line("Uploading to Vorlandix (" + url.base(false) + "/projects/" + connection.project() + "/spaces/" +
                  connection.space() + ")...");

    // "nightly/unit/x" gives the name "nightly" and the path "/unit/x", slash kept. Without a
    // slash the whole text is the name and the path stays empty.
    const std::size_t slash = name.find('/');
    const std::string resultSetName = name.substr(0, slash);
    ResultSetData data;
    if (slash != std::string::npos) data.path = name.substr(slash);
    const std::string spaceId = jsonField(connection.spaceJson, "id");
    Server& server = *connection.server;

    // An add or finish knows the result set it updates before anything is uploaded.
    std::string resultSetId;
    const bool update = mode == "add" || mode == "finish";
    if (update) resultSetId = resultSetToUpdate(connection, spaceId, resultSetName);

    // Must precede the request below, whose body carries the file id. Without a file the id stays
    // empty and resultSetJson leaves out "data", the path included.
    if (!filePath.empty()) data.fileId = server.uploadFile(filePath);
    if (update)
        server.updateResultSet(spaceId, resultSetId, description, facts, data, mode == "finish");
    else
        resultSetId = server.createResultSet(spaceId, resultSetName, description, facts, data, mode == "full");

    // Processor time, so waiting for the network hardly counts.
    if (metrics) messages.stream() << "Metric: Total uploading time : " << processorMilliseconds(started) << " msec" << std::endl;
    messages.line("  " + url.base(false) + "/spaces/" + spaceId + "/result_sets/" + resultSetId);
}

}  // namespace zol
