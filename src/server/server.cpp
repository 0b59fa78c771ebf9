// REST requests of the results server over the HTTP transport.
#include "server/server.h"

#include "credentials/url_credentials.h"
#include "net/mime.h"
#include "system/error.h"
#include "system/text.h"

#include <boost/algorithm/string/split.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace zol {
namespace {

const char* kJsonContentType = "application/json; charset=UTF-8";

[[noreturn]] void failed(const char* method, std::int64_t status, const std::ostringstream& answer,
                         const std::string& contentType) {
    throw ErrorBase("HTTP %s failed: [%d] %s", method, static_cast<int>(status),
                    errorMessage(answer.str(), contentType).c_str());
}

// The "id" of a JSON answer to a request that made something (status 201). Without an id
// nothing could refer to what was made, so that answer is no success either.
std::string createdId(const char* method, std::int64_t status, const std::ostringstream& answer,
                      const std::string& contentType, const char* what) {
    if (status != 201) failed(method, status, answer, contentType);
    if (!zol::isJsonContentType(contentType)) throw ErrorBase("Invalid server response.");
    std::string id = zol::jsonField(answer.str(), "id");
    if (id.empty()) throw ErrorBase("Invalid server response - empty %s ID returned.", what);
    return id;
}

// The text as a proxy or server may read it after decoding it any number of times: every "%XY"
// escape is decoded, also one that an earlier decoding completes ("%252E" gives "%2E", then
// "."). Decoding a byte can only complete an escape that ends with it, so one pass does.
std::string decodedAsFarAsItGoes(std::string_view text) {
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string decoded;
    decoded.reserve(text.size());
    for (const char c : text) {
        decoded.push_back(c);
        std::size_t size = decoded.size();
        while (size >= 3 && decoded[size - 3] == '%' && hex(decoded[size - 2]) && hex(decoded[size - 1])) {
            unsigned byte = 0;
            std::from_chars(decoded.data() + size - 2, decoded.data() + size, byte, 16);
            decoded.resize(size - 2);
            decoded.back() = static_cast<char>(byte);
            size = decoded.size();
        }
    }
    return decoded;
}

// Whether a piece of the name between slashes, escaped ones included, is "." or "..", in any
// spelling: a dot segment of the path, which libcurl, a proxy or the server folds away, so
// that the request reaches another resource than the one named.
bool holdsDotSegment(const std::string& name) {
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, decodedAsFarAsItGoes(name), [](char c) { return c == '/'; });
    return std::any_of(pieces.begin(), pieces.end(), [](const std::string& piece) { return piece == "." || piece == ".."; });
}

// A name as one escaped piece of a request path. A name that cannot be addressed is refused
// before anything is sent.
std::string pathPiece(const std::string& name, const char* what) {
    if (holdsDotSegment(name))
        throw ErrorBase("The %s name \"%s\" cannot be used: the server would read it as a step in its path.", what,
                        name.c_str());
    return zol::escapeUrlPart(name, "%");
}

// The build's address is shown to everyone who sees the space: its credentials stay here.
ResultSetFacts withoutCredentials(ResultSetFacts facts) {
    facts.buildUrl = withoutUrlCredentials(facts.buildUrl);
    return facts;
}

}  // namespace

Server::Server(const std::string& baseUrl, const std::string& user, const std::string& password,
               const std::string& userAgent)
    : transport_(baseUrl, userAgent, user.empty() && password.empty() ? std::string() : user + ":" + password, -1) {
    transport_.observers().insert(this);
    transport_.setSuccessAnswerLimit(kMaxAnswerBytes);
}

Server::~Server() { transport_.observers().erase(this); }

std::string Server::getJSON(const std::string& path, const Query& query) {
    std::string contentType;
    std::ostringstream answer;
    const std::int64_t status = transport_.get(path, query, contentType, answer, -1);
    if (status != 200) failed("GET", status, answer, contentType);
    if (!zol::isJsonContentType(contentType)) throw ErrorBase("Invalid server response.");
    return answer.str();
}

std::string Server::uploadFile(const std::string& localPath) {
    const std::size_t slash = localPath.rfind('/');
    const std::string name = slash == std::string::npos ? localPath : localPath.substr(slash + 1);
    std::ifstream file(localPath, std::ios::binary);
    if (!file) throw ErrorBase("Enable to open \"%s\" file for reading.", localPath.c_str());

    std::string contentType;
    std::ostringstream answer;
    const std::int64_t status = transport_.send("/api/files", file, zol::guessMimeType("", localPath),
                                                name, contentType, answer, HTTPClient::kPut, -1);
    return createdId("PUT", status, answer, contentType, "File");
}

std::string Server::createResultSet(const std::string& spaceId, const std::string& name,
                                    const std::string& description, const ResultSetFacts& facts,
                                    const ResultSetData& data, bool complete) {
    std::istringstream body(zol::resultSetJson(&name, description, withoutCredentials(facts), data, complete));
    std::string contentType;
    std::ostringstream answer;
    const std::int64_t status =
        transport_.send("/api/spaces/" + spaceId + "/result_sets", body, kJsonContentType, "",
                        contentType, answer, HTTPClient::kPost, -1);
    return createdId("POST", status, answer, contentType, "Result Set");
}

void Server::updateResultSet(const std::string& spaceId, const std::string& resultSet,
                             const std::string& description, const ResultSetFacts& facts,
                             const ResultSetData& data, bool complete) {
    std::istringstream body(zol::resultSetJson(nullptr, description, withoutCredentials(facts), data, complete));
    std::string contentType;
    std::ostringstream answer;
    const std::int64_t status =
        transport_.send(resultSetApiPath(*this, spaceId, resultSet), body, kJsonContentType, "",
                        contentType, answer, HTTPClient::kPut, -1);
    if (status != 205) failed("PUT", status, answer, contentType);
}

std::string spaceApiPath(const Server&, const std::string& project, const std::string& space) {
    return "/api/projects/" + pathPiece(project, "project") + "/spaces/" + pathPiece(space, "space");
}

std::string resultSetApiPath(const Server&, const std::string& spaceId, const std::string& resultSet) {
    return "/api/spaces/" + spaceId + "/result_sets/" + pathPiece(resultSet, "result set");
}

std::string resultSetIdByName(Server& server, const std::string& spaceId, const std::string& name) {
    return zol::jsonField(server.getJSON(resultSetApiPath(server, spaceId, name), {}), "id");
}

std::string resultSetCommitId(Server& server, const std::string& spaceId, const std::string& resultSetId) {
    return zol::jsonField(server.getJSON(resultSetApiPath(server, spaceId, resultSetId), {}), "commit_id");
}

}  // namespace zol
