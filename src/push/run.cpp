// The run command from its request to the pushed result set.
#include "push/run.h"

#include "config/config.h"
#include "config/config_file.h"
#include "config/url.h"
#include "files/file_replacement.h"
#include "files/own_file.h"
#include "files/process_identity.h"
#include "process/process.h"
#include "server/space_session.h"
#include "server/upload.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {
namespace {

// "$" and the schema's suite or folder path, which always begins with '/'.
std::string schemaPath(const std::string& fragment) {
    if (fragment.empty()) return "$";
    return fragment.front() == '/' ? "$" + fragment : "$/" + fragment;
}

std::vector<std::string> runnerArguments(const RunRequest& request, const std::string& schemaFile,
                                         const std::string& fragment, const std::string& resultFile) {
    std::vector<std::string> arguments;
    if (request.dry) arguments.push_back("--dry");
    if (request.verbose) arguments.push_back("--verbose");
    if (request.metrics) arguments.push_back("--metrics");
    arguments.insert(arguments.end(), {"--vorlandix", "file://" + schemaFile, "--run", schemaPath(fragment), "--timeout",
                                       std::to_string(request.timeoutSeconds), "--result", resultFile});
    return arguments;
}

// Settled before the runner starts, so a run never ends with a result file the push cannot take.
// A file: target takes the file whatever the mode; elsewhere the mode must be one the server
// knows. Empty when nothing is to be pushed.
std::string pushMode(const Config& config, const RunRequest& request) {
    if (request.pushTarget.empty()) return {};
    const Url target(request.pushTarget, config.get("url"));
    if (target.query == "no") return {};
    if ((!target.query.empty() || target.scheme != "file") && !isUploadMode(target.query))
        throw std::runtime_error("Unknown upload mode.");
    if (!request.dry && target.scheme != "file") SpaceSession::requireServer(target);
    return target.query.empty() ? "full" : target.query;
}

// What the runner left at its result path, when that is not a regular file to read; empty for
// a regular file. Only the statuses are read: a FIFO there is never opened.
std::string notARegularFile(const std::string& path) {
    boost::system::error_code error;
    const fs::file_status own = fs::symlink_status(path, error);
    if (!fs::exists(own)) return "nothing is there";
    const fs::file_status status = fs::status(path, error);
    if (fs::is_regular_file(status)) return {};
    const char* kind = !fs::exists(status)                ? "nothing"
                       : fs::is_directory(status)         ? "a folder"
                       : status.type() == fs::fifo_file   ? "a FIFO"
                       : status.type() == fs::socket_file ? "a socket"
                                                          : "a device";
    return (fs::is_symlink(own) ? "it is a link to " : "it is ") + std::string(kind);
}

// After the runner, the result file stays only when it holds something, and then the user is
// told where; anything else the runner left there goes (a folder only when empty).
void keepOrRemove(OwnFile& resultFile, Messages& messages) {
    boost::system::error_code error;
    if (notARegularFile(resultFile.path()).empty() && fs::file_size(resultFile.path(), error) > 0 && !error) {
        messages.line("The result file stays in " + resultFile.path());
        resultFile.release();
    } else {
        resultFile.discard();
    }
}

// Why the runner never ran, from the system's reason for the failed start.
std::string notStarted(const std::string& runner, int error) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    if (error == ENOENT || error == ENOTDIR) return runner + " was not found in any folder of PATH (" + folders + ").";
    if (error == EACCES) return runner + " was found in a folder of PATH (" + folders + ") but is not executable.";
    return runner + " could not be executed: " + std::strerror(error) + ".";
}

}  // namespace

void runCommand(Config& config, const RunRequest& request, Messages& messages, std::ostream& errors) {
    const Url url(request.url, config.get("url"));
    if (url.scheme != "file")
        throw std::runtime_error("Invalid URL specified - only local schema files supported. See 'vorlandix help run'.");
    const std::string schemaFile = url.localPath();
    boost::system::error_code error;
    if (!fs::is_regular_file(schemaFile, error))
        throw std::runtime_error("Non-existing schema file specified. See 'vorlandix help run'.");
    const std::string mode = pushMode(config, request);

    // Made by us, empty and private, before the runner opens it; another client may hold the
    // name of our process id, so the name is the one made.
    OwnFile result;
    ::close(result.create((fs::path(temporaryFolder()) / ("testrun.out-" + processIdString() + ".xml")).string()));
    const std::string resultFile = result.path();

    messages.stream().flush();
    int execError = 0;
    const int status = spawnProcess(kRunnerProgram, runnerArguments(request, schemaFile, url.fragment, resultFile), nullptr,
                                    nullptr, kNoTimeLimit, nullptr, &execError);
    const std::string runner = "The test runner '" + std::string(kRunnerProgram) + "'";
    if (status != 0) {
        if (status == -1) errors << "Catastrophic error: Failed to execute '" << kRunnerProgram << "'." << std::endl;
        keepOrRemove(result, messages);
        if (execError != 0) throw std::runtime_error(notStarted(runner, execError));
        throw std::runtime_error(runner + " failed" +
                                 (status == -1 ? std::string(": it could not start or was ended by a signal.")
                                               : " with exit status " + std::to_string(status) + "."));
    }
    if (request.dry) {
        keepOrRemove(result, messages);
        return;
    }
    // The run is finished, and until a copy is made this file is all there is of it.
    const std::string stays = "The result file stays in " + resultFile;
    result.keepOnSignal(stays);
    // A runner may replace its result file; whatever is there instead is no result.
    const std::string leftInstead = notARegularFile(resultFile);
    if (!leftInstead.empty()) {
        result.discard();
        throw std::runtime_error(runner + " ended with exit status 0 but left no regular file at its result path \"" +
                                 resultFile + "\" (" + leftInstead + "); nothing was pushed.");
    }
    // The file was ours before the runner started, so its being there proves nothing: an empty
    // one means the runner wrote no result, and pushing it would report a failure as success.
    if (fs::file_size(resultFile) == 0) {
        result.remove();
        throw std::runtime_error(runner + " ended with exit status 0 but wrote nothing to its result file \"" +
                                 resultFile + "\"; nothing was pushed.");
    }

    // A copy that fails is a warning while the push still takes the result; either way the
    // result file then stays, as the user asked for a copy of it.
    const bool copyWanted = !request.output.empty();
    // The copy holds the run's result from the moment it is whole: a signal that comes while it
    // is written in place, and ends the run once it is, leaves no second copy behind.
    const FileReplacement copy = copyWanted ? copyIntoFile(resultFile, request.output, [&result] { result.removeOnSignal(); })
                                            : FileReplacement();
    if (!copy.done()) {
        messages.line("Warning: unable to save output to \"" + request.output + "\" file.");
        messages.line("The copy failed because " + copy.reason + copy.aftermath() + ".");
    }
    if (!mode.empty()) {
        try {
            SpaceSession connection(config, request.pushTarget, false, &messages);
            uploadResult(connection, resultFile, connection.url.fragment, mode, "", ResultSetFacts(), request.metrics,
                         messages);
        } catch (...) {
            messages.line(stays);
            throw;
        }
    }
    if (copy.done()) {
        result.remove();
        return;
    }
    result.release();
    messages.line(stays);
    // Kept only in the temporary folder, the result has not been delivered: no success then.
    if (mode.empty())
        throw std::runtime_error("The result of the run was neither saved to \"" + request.output + "\" nor pushed.");
}

}  // namespace zol
