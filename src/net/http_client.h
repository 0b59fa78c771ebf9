// The client's only HTTP and HTTPS transport: one libcurl handle, one blocking request at a time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>

typedef void CURL;
struct curl_slist;

namespace zol {

// Told about the progress of every transfer, with libcurl's byte counts (a total is 0 while
// it is unknown).
class IHTTPProgressObserver {
public:
    virtual ~IHTTPProgressObserver() = default;
    virtual void progress(std::int64_t downloadTotal, std::int64_t downloaded, std::int64_t uploadTotal,
                          std::int64_t uploaded) = 0;
};

class HTTPClient {
public:
    static constexpr int kPost = 0;
    static constexpr int kPut = 1;
    static constexpr const char* kDefaultUserAgent = "Vorlandix/1";
    static constexpr int kMaxRedirects = 10;
    // Used when no connect time limit is given: no request waits forever for a connection.
    static constexpr std::int64_t kDefaultConnectTimeLimit = 60;
    static constexpr std::int64_t kDefaultStallLimit = 60;
    // Of an answer that is no success only its start is kept: enough for any message a person
    // reads, while a proxy's error page may be of any size.
    static constexpr std::int64_t kMaxErrorAnswerBytes = 64 * 1024;

    // Credentials are "user:password", or empty for none; the user's .netrc file is never read.
    // A connect time limit of -1 means the default. Throws ErrorBase when libcurl fails to start.
    HTTPClient(std::string baseUrl, std::string userAgent, std::string credentials,
               std::int64_t connectTimeLimit);
    ~HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    // GET of base URL + path + query. The answer body goes to output, its content type to
    // contentType; the result is the HTTP status. A time limit of -1 means none. Of an answer
    // that is no success (no 2xx status) at most kMaxErrorAnswerBytes reach the output.
    std::int64_t get(const std::string& path, const std::map<std::string, std::string>& query,
                     std::string& contentType, std::ostream& output, std::int64_t timeLimit);

    // POST (kPost) or PUT (kPut) of the input stream's bytes as a chunked body.
    std::int64_t send(const std::string& path, std::istream& input, const std::string& contentType,
                      const std::string& contentName, std::string& answerContentType,
                      std::ostream& output, int method, std::int64_t timeLimit);

    // The owner registers and removes its observers; the transport never does.
    std::set<IHTTPProgressObserver*>& observers() { return observers_; }

    // A PEM bundle trusted instead of the system's certificates; empty for the system's.
    void setCaFile(std::string path) { caFile_ = std::move(path); }
    // Seconds without a byte moving after which a request ends with an error.
    void setStallLimit(std::int64_t seconds) { stallLimit_ = seconds; }
    // A success answer larger than this ends its request with an error saying how large it was;
    // -1 for no limit.
    void setSuccessAnswerLimit(std::int64_t bytes) { successAnswerLimit_ = bytes; }

    const std::string& baseUrl() const { return baseUrl_; }
    const std::string& userAgent() const { return userAgent_; }

    // The state of one request inside libcurl's callbacks; not for callers.
    struct Transfer;

private:

    std::int64_t perform(std::string url, Transfer& transfer, std::string& answerContentType);
    void configure(const std::string& url, Transfer& transfer);

    std::string baseUrl_;
    std::string userAgent_;
    std::string credentials_;
    std::int64_t connectTimeLimit_;
    CURL* handle_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::set<IHTTPProgressObserver*> observers_;
    std::string caFile_;
    std::int64_t stallLimit_ = kDefaultStallLimit;
    std::int64_t successAnswerLimit_ = -1;
    char errorText_[256] = {};
};

}  // namespace zol
