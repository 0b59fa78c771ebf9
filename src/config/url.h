// The parsed form of every URL the client handles: server, space, push target and file URLs.
//
// Parsing never throws on bad text; the `scheme` field then holds a status word instead.
// Relative texts ("space", "project/space", "?add", "#name") are completed from a base URL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zol {

// Words that `Url::scheme` holds instead of a scheme.
struct UrlStatus {
    static constexpr const char* invalid = "invalid";  // no match, or text and base both empty
    static constexpr const char* partial = "partial";  // relative text without a usable base
    static constexpr const char* retry = "retry";      // parser internal: parse again as https
};

struct Url {
    Url(const std::string& text, const std::string& base);

    std::string scheme;
    std::string user;
    std::string password;
    std::string host;  // with its ":port" when one was given
    std::string path;  // without the leading '/' and trailing '/', blanks and tabs
    std::vector<std::string> segments;
    std::string query;
    std::string fragment;

    bool isHttp() const;
    // http or https with a host: a server a request can go to.
    bool namesServer() const { return isHttp() && !host.empty(); }
    // scheme://[user:password@]host
    std::string base(bool withCredentials) const;
    // base/path[?query][#fragment]
    std::string toString(bool withCredentials) const;
    // The local path of a file: URL ("//host/path" for a host other than the local one).
    std::string localPath() const;
    // The segments after the project, joined with '/'; empty for fewer than two segments.
    std::string spacePath() const;
};

}  // namespace zol
