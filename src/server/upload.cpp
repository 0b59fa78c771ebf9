// Result-set rules of an upload: which result set, created or updated, and where the file goes.
#include "server/upload.h"

#include "server/server.h"
#include "server/space_session.h"
#include "system/error.h"
#include "system/paths.h"

#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace fs = boost::filesystem;

namespace zol {

bool isUploadMode(const std::string& mode) {
    return mode == "full" || mode == "start" || mode == "add" || mode == "finish";
}

bool samePath(const fs::path& a, const fs::path& b) {
    boost::system::error_code error;
    if (fs::equivalent(a, b, error)) return true;
    return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
}

std::string resultSetToUpdate(SpaceSession& connection, const std::string& spaceId, const std::string& name) {
    if (name.empty()) {
        std::string latest = jsonField(connection.spaceJson, "latest_result_set_id");
        if (latest.empty()) throw ErrorBase("Unable to find a result set to update: the space has none yet.");
        return latest;
    }
    try {
        std::string id = resultSetIdByName(*connection.server, spaceId, name);
        if (!id.empty()) return id;
        throw ErrorBase("Invalid server response - empty Result Set ID returned.");
    } catch (const ErrorBase& error) {
        throw ErrorBase("Unable to find \"%s\" result set to update. %s", name.c_str(), error.message().text().c_str());
    }
}

namespace {

// Where the source stays after a failure is the caller's to say.
[[noreturn]] void failToWrite(const fs::path& target, const std::string& why) {
    throw std::runtime_error("The report could not be written to \"" + target.string() + "\"" + why + ".");
}

void copyReport(const fs::path& source, const fs::path& target) {
    // A device or FIFO would fail the copy with a bare system error, or block it.
    boost::system::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) failToWrite(target, " because it is not a regular file");
    const std::string folder = target.parent_path().string();
    if (!pathExists(folder)) failToWrite(target, " because the folder \"" + folder + "\" does not exist");
    if (!isFolder(folder)) failToWrite(target, " because \"" + folder + "\" is not a folder");
    try {
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    } catch (const fs::filesystem_error& failure) {
        failToWrite(target, ": " + failure.code().message());
    }
}

}  // namespace

void uploadResult(SpaceSession& connection, const std::string& filePath, const std::string& name,
                  const std::string& mode, const std::string& description, const ResultSetFacts& facts,
                  bool metrics, Messages& messages) {
    const Url& url = connection.url;
    if (connection.isFile()) {
        const fs::path target = url.localPath();
        if (!filePath.empty()) {
            const fs::path source = fs::absolute(filePath).lexically_normal();
            if (!samePath(source, target)) copyReport(source, target);
        }
        messages.line("  " + target.string());
        return;
    }
    if (!isUploadMode(mode)) throw std::runtime_error("Unknown upload mode.");

    const std::clock_t started = std::clock();
    messages.line("Uploading to Vorlandix (" + url.base(false) + "/projects/" + connection.project() + "/spaces/" +
                  connection.space() + ")...");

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

    if (!filePath.empty()) data.fileId = server.uploadFile(filePath);
    if (update)
        server.updateResultSet(spaceId, resultSetId, description, facts, data, mode == "finish");
    else
        resultSetId = server.createResultSet(spaceId, resultSetName, description, facts, data, mode == "full");

    if (metrics) messages.stream() << "Metric: Total uploading time : " << processorMilliseconds(started) << " msec" << std::endl;
    messages.line("  " + url.base(false) + "/spaces/" + spaceId + "/result_sets/" + resultSetId);
}

}  // namespace zol
