// The client side of the results server's REST API: spaces, result sets and file uploads.
#pragma once

#include "server/server_json.h"
#include "net/http_client.h"

#include <map>
#include <string>

namespace zol {

// One per connection to a space; owns its transport. Every failure is an ErrorBase.
class Server : public IHTTPProgressObserver {
public:
    using Query = std::map<std::string, std::string>;

    // Far above the largest answer of the API (a space or result set); a larger success answer
    // is an error.
    static constexpr std::int64_t kMaxAnswerBytes = std::int64_t{16} << 20;

    // Base URL without credentials ("https://host:port"); with an empty user and password no
    // credentials are sent.
    Server(const std::string& baseUrl, const std::string& user, const std::string& password,
           const std::string& userAgent);
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // GET answered by 200 with a JSON content type: the answer's text.
    std::string getJSON(const std::string& path, const Query& query);
    // PUT /api/files of the file's bytes: the new file's id.
    std::string uploadFile(const std::string& localPath);
    // POST of a new result set: its id. `complete` false leaves it open for later pushes.
    std::string createResultSet(const std::string& spaceId, const std::string& name,
                                const std::string& description, const ResultSetFacts& facts,
                                const ResultSetData& data, bool complete);
    // PUT of an existing result set, answered by 205.
    void updateResultSet(const std::string& spaceId, const std::string& resultSet,
                         const std::string& description, const ResultSetFacts& facts,
                         const ResultSetData& data, bool complete);

    // The client shows no transfer progress.
    void progress(std::int64_t, std::int64_t, std::int64_t, std::int64_t) override {}

private:
    HTTPClient transport_;
};

// "/api/projects/<project>/spaces/<space>", each piece escaped as one path part.
std::string spaceApiPath(const Server& server, const std::string& project, const std::string& space);
// "/api/spaces/<space id>/result_sets/<name or id>".
std::string resultSetApiPath(const Server& server, const std::string& spaceId, const std::string& resultSet);

// The id of the space's result set of that name, or empty when the server names none.
std::string resultSetIdByName(Server& server, const std::string& spaceId, const std::string& name);
// The commit a result set of the space was made from.
std::string resultSetCommitId(Server& server, const std::string& spaceId, const std::string& resultSetId);

}  // namespace zol
