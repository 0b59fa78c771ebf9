// The HTTP transport: requests, redirects followed by hand, time limits and stream checks.
#include "net/http_client.h"

#include "credentials/proxy_credentials.h"
#include "credentials/run_secrets.h"
#include "system/error.h"
#include "system/text.h"

#include <curl/curl.h>

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <istream>
#include <memory>
#include <ostream>

namespace zol {

// What one request needs inside libcurl's callbacks and across its redirects.
struct HTTPClient::Transfer {
    // writeCallback asks it for the status of the answer whose body is arriving.
    CURL* handle = nullptr;
    std::ostream* output = nullptr;
    std::istream* input = nullptr;  // null for a GET, and after a 303
    // Where the body starts in `input`, for sending it again after a redirect; -1 when the stream
    // cannot tell its position.
    std::streampos inputStart = -1;
    int method = kPost;
    std::string contentType;
    std::string contentName;
    std::int64_t timeLimit = -1;
    // Once a redirect has cleared this it stays false for the rest of the request, even if a later
    // redirect leads back to the first server.
    bool keepCredentials = true;
    std::int64_t successLimit = -1;  // bytes of a success answer that may be kept; -1: all

    // State of the current attempt.
    std::int64_t received = 0;  // bytes of the answer's body
    // For a success answer, falling behind `received` is how perform() learns that the limit was
    // passed.
    std::int64_t written = 0;   // of them, those written to the output
    bool readFailed = false;
    bool writeFailed = false;
};

namespace {

const char* const kClientErrorText = "The client request contains bad syntax or cannot be fulfilled.";
const char* const kServerErrorText = "The server failed to fulfil an apparently valid request.";

// Hands libcurl the next piece of the body. The flag lets perform() tell a broken input from a
// network failure, as both end the transfer with an error code.
std::size_t readCallback(char* buffer, std::size_t size, std::size_t count, void* data) {
    auto& transfer = *static_cast<HTTPClient::Transfer*>(data);
    std::istream& input = *transfer.input;
    input.read(buffer, static_cast<std::streamsize>(size * count));
    // A stream that fails other than by reaching its end must not pass for a shorter body.
    if (input.bad() || (input.fail() && !input.eof())) {
        transfer.readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    // The last piece is usually short: with 100 bytes left and room for 16384, read() sets eof and
    // fail, and 100 is returned. The next call finds nothing and returns 0, which ends the body.
    return static_cast<std::size_t>(input.gcount());
}

// Returning the full length tells libcurl that the piece was dealt with, also where some or all of
// it was dropped; anything less ends the transfer with an error.
std::size_t writeCallback(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& transfer = *static_cast<HTTPClient::Transfer*>(userData);
    const std::size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status <= 399) return length;  // redirect bodies are never kept
    transfer.received += static_cast<std::int64_t>(length);
    // The rest of an answer past its limit is counted, not kept.
    const bool success = status >= 200 && status <= 299;
    const std::int64_t limit = success ? transfer.successLimit : HTTPClient::kMaxErrorAnswerBytes;
    // With a limit of 1000 and 900 bytes written, a piece of 300 has 100 kept and 200 only
    // counted. Later pieces then get 0, as nothing of the limit remains. A negative limit keeps
    // everything.
    const std::size_t kept =
        limit < 0 ? length : static_cast<std::size_t>(std::clamp<std::int64_t>(limit - transfer.written, 0, length));
    if (kept == 0) return length;
    transfer.output->write(data, static_cast<std::streamsize>(kept));
    if (!*transfer.output) {
        // perform() looks at this flag before the code libcurl returns, so the error names the
        // output stream.
        transfer.writeFailed = true;
        return 0;
    }
    transfer.written += static_cast<std::int64_t>(kept);
    return length;
}

// Runs inside curl_easy_perform(), so a slow observer holds up the transfer. Returning 0 lets it
// go on; another value could abort it.
int xferInfoCallback(void* data, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                     curl_off_t uploaded) {
    auto* client = static_cast<HTTPClient*>(data);
    for (IHTTPProgressObserver* observer : client->observers())
        observer->progress(downloadTotal, downloaded, uploadTotal, uploaded);
    return 0;
}

// Other 3xx statuses, such as 300 and 304, end the request as answers in their own right, without
// a body, since writeCallback has dropped it.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool holdsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Scheme, host and port of a URL (the port filled in from the scheme when the URL has none);
// all empty when the URL cannot be parsed.
struct Origin {
    std::string scheme, host, port;

    // The flag lets an address of a scheme libcurl does not support be parsed too. When parsing
    // fails the scheme stays empty, and perform() refuses such a redirect target like one of a
    // foreign scheme.
    explicit Origin(const std::string& url) {
        std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
        if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
            return;
        scheme = part(parsed.get(), CURLUPART_SCHEME, 0);
        host = part(parsed.get(), CURLUPART_HOST, 0);
        port = part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    }

    bool sameAs(const Origin& other) const {
        return boost::algorithm::iequals(scheme, other.scheme) && boost::algorithm::iequals(host, other.host) &&
               port == other.port;
    }

private:
    // A part the URL lacks comes back as an empty string. libcurl allocates the text, so it is
    // copied and then given back with curl_free().
    static std::string part(CURLU* url, CURLUPart which, unsigned flags) {
        char* text = nullptr;
        if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return {};
        std::string result(text);
        curl_free(text);
        return result;
    }
};

[[noreturn]] void throwOptionError(const char* option, CURLcode code) {
    throw ErrorBase("Failed setting %s option: [%d] %s", option, static_cast<int>(code),
                    fromUtf8(curl_easy_strerror(code)).c_str());
}

// curl_easy_setopt() is variadic and converts nothing, so `Value` must be exactly the type the
// option takes: numbers are passed as 1L or cast to long, not as plain int.
template <typename Value>
void setOption(CURL* handle, CURLoption option, Value value, const char* name) {
    const CURLcode code = curl_easy_setopt(handle, option, value);
    if (code != CURLE_OK) throwOptionError(name, code);
}

}  // namespace

HTTPClient::HTTPClient(std::string baseUrl, std::string userAgent, std::string credentials,
                       std::int64_t connectTimeLimit)
    : baseUrl_(std::move(baseUrl)),
      userAgent_(userAgent.empty() ? std::string(kDefaultUserAgent) : std::move(userAgent)),
      credentials_(std::move(credentials)),
      connectTimeLimit_(connectTimeLimit) {
    // libcurl's global state is set up once per process (and not thread-safely more often); the
    // process's end takes it back.
    static const CURLcode kGlobalInit = curl_global_init(CURL_GLOBAL_ALL);
    // The result of the one global setup is kept, so when it failed, every later client fails here
    // too.
    handle_ = kGlobalInit == CURLE_OK ? curl_easy_init() : nullptr;
    if (!handle_) throw ErrorBase("Failed initializing HTTP module.");
    // libcurl reads these itself, and quotes an address it cannot read whole in its messages.
    rememberProxySecrets();
}

HTTPClient::~HTTPClient() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(handle_);
}

std::int64_t HTTPClient::get(const std::string& path, const std::map<std::string, std::string>& query,
                             std::string& contentType, std::ostream& output, std::int64_t timeLimit) {
    std::string url = baseUrl_ + escapeUrlPart(path, "/%");
    char separator = '?';
    // The map gives the parameters in the order of their names: {b: 2, a: 1} becomes "?a=1&b=2".
    for (const auto& [name, value] : query) {
        url += separator;
        url += escapeUrlPart(name);
        url += '=';
        url += escapeUrlPart(value);
        separator = '&';
    }
    Transfer transfer;
    transfer.output = &output;
    transfer.timeLimit = timeLimit;
    transfer.successLimit = successAnswerLimit_;
    return perform(url, transfer, contentType);
}

std::int64_t HTTPClient::send(const std::string& path, std::istream& input, const std::string& contentType,
                              const std::string& contentName, std::string& answerContentType,
                              std::ostream& output, int method, std::int64_t timeLimit) {
    // A line break would let the value end the header and start another one.
    if (holdsLineBreak(contentType)) throw ErrorBase("The content type holds a line break: it cannot be sent.");
    if (holdsLineBreak(contentName)) throw ErrorBase("The content name holds a line break: it cannot be sent.");
    Transfer transfer;
    transfer.output = &output;
    transfer.input = &input;
    // Taken before anything is read. A stream without a position can still be sent once; it fails
    // only when a redirect asks for the body again.
    transfer.inputStart = input.tellg();
    transfer.method = method;
    transfer.contentType = contentType;
    transfer.contentName = contentName;
    transfer.timeLimit = timeLimit;
    transfer.successLimit = successAnswerLimit_;
    return perform(baseUrl_ + escapeUrlPart(path, "/%"), transfer, answerContentType);
}

// Sets the handle up from nothing before every request, redirects included, since a redirect may
// have taken away the body or the credentials. CURLOPT_FOLLOWLOCATION stays off, which leaves
// redirects to perform() and its checks.
void HTTPClient::configure(const std::string& url, Transfer& transfer) {
    curl_slist_free_all(headers_);
    headers_ = nullptr;
    // Clears the options but keeps open connections, so the next request to the same server can
    // reuse one.
    curl_easy_reset(handle_);
    errorText_[0] = '\0';
    const auto appendHeader = [this](const std::string& line) {
        // libcurl copies the line. On failure it returns null and leaves the old list alone, so
        // `headers_` is replaced only after the check and can still be freed.
        curl_slist* extended = curl_slist_append(headers_, toUtf8(line).c_str());
        if (!extended) throw std::bad_alloc();
        headers_ = extended;
    };

    // libcurl copies string options like this one, so the temporary may go right after the call.
    setOption(handle_, CURLOPT_URL, toUtf8(url).c_str(), "URL");
    if (!transfer.input) {
        setOption(handle_, CURLOPT_HTTPGET, 1L, "HTTPGET");
    } else if (transfer.method == kPost) {
        // No post fields are set, so the body comes from readCallback; the other branch makes a
        // PUT of it.
        setOption(handle_, CURLOPT_POST, 1L, "POST");
    } else {
        setOption(handle_, CURLOPT_UPLOAD, 1L, "UPLOAD");
    }
    if (transfer.input) {
        if (!transfer.contentType.empty()) appendHeader("Content-Type: " + transfer.contentType);
        if (!transfer.contentName.empty()) appendHeader("Content-Name: " + transfer.contentName);
    }
    setOption(handle_, CURLOPT_USERAGENT, toUtf8(userAgent_).c_str(), "USERAGENT");
    if (!credentials_.empty() && transfer.keepCredentials)
        setOption(handle_, CURLOPT_USERPWD, toUtf8(credentials_).c_str(), "USERPWD");
    setOption(handle_, CURLOPT_PROTOCOLS_STR, "http,https", "PROTOCOLS");
    // The two belong together: this one checks that the certificate is for the host asked, the
    // next that it comes from an accepted authority.
    setOption(handle_, CURLOPT_SSL_VERIFYHOST, 2L, "SSL_VERIFYHOST");
    setOption(handle_, CURLOPT_SSL_VERIFYPEER, 1L, "SSL_VERIFYPEER");
    if (!caFile_.empty()) setOption(handle_, CURLOPT_CAINFO, caFile_.c_str(), "CAINFO");
    if (transfer.input) {
        curl_easy_setopt(handle_, CURLOPT_READFUNCTION, &readCallback);
        curl_easy_setopt(handle_, CURLOPT_READDATA, &transfer);
        // The length of the stream is not known beforehand, so the body goes out in chunks rather
        // than under a Content-Length.
        appendHeader("Transfer-Encoding: chunked");
    }
    setOption(handle_, CURLOPT_WRITEFUNCTION, &writeCallback, "WRITEFUNCTION");
    setOption(handle_, CURLOPT_WRITEDATA, &transfer, "WRITEDATA");
    // Progress is off by default, and the callback below would not be called.
    setOption(handle_, CURLOPT_NOPROGRESS, 0L, "NOPROGRESS");
    setOption(handle_, CURLOPT_XFERINFOFUNCTION, &xferInfoCallback, "XFERINFOFUNCTION");
    setOption(handle_, CURLOPT_XFERINFODATA, this, "PROGRESSDATA");
    const std::int64_t connectLimit = connectTimeLimit_ == -1 ? kDefaultConnectTimeLimit : connectTimeLimit_;
    setOption(handle_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectLimit), "CONNECTTIMEOUT");
    // At -1 there is no bound on the whole request; the connect and stall limits still apply.
    if (transfer.timeLimit != -1)
        setOption(handle_, CURLOPT_TIMEOUT, static_cast<long>(transfer.timeLimit), "TIMEOUT");
    // Less than one byte a second for the whole stall limit ends the request.
    setOption(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L, "LOW_SPEED_LIMIT");
    setOption(handle_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallLimit_), "LOW_SPEED_TIME");
    // Set after the last appendHeader(). libcurl keeps the pointer instead of copying the list, so
    // it has to live until the request is over: the next configure() or the destructor frees it.
    setOption(handle_, CURLOPT_HTTPHEADER, headers_, "HTTPHEADER");
    setOption(handle_, CURLOPT_ERRORBUFFER, errorText_, "ERRORBUFFER");
}

// Sends the request and repeats it for each redirect until an answer is final. The status is
// returned for error answers too; exceptions are for requests that could not be completed, refused
// redirects and success answers over their limit.
std::int64_t HTTPClient::perform(std::string url, Transfer& transfer, std::string& answerContentType) {
    transfer.handle = handle_;
    answerContentType.clear();
    long status = 0;
    for (int redirects = 0;; ++redirects) {
        configure(url, transfer);
        // Counted per attempt, so that one answer's bytes do not use up the limit of the next.
        transfer.received = transfer.written = 0;
        transfer.readFailed = transfer.writeFailed = false;
        const CURLcode code = curl_easy_perform(handle_);
        // The callbacks' flags come before `code`: a callback that stops the transfer also makes
        // libcurl fail, with words that would hide the cause.
        if (transfer.readFailed)
            throw ErrorBase("Failed reading the data to send: the upload was stopped.");
        if (transfer.writeFailed) throw ErrorBase("Failed writing the answer to its output stream.");
        if (code != CURLE_OK) {
            std::string text = fromUtf8(curl_easy_strerror(code));
            // libcurl's words may quote what it was given: masked as they came, then repaired.
            if (errorText_[0] != '\0') text += " (" + fromUtf8(shownText(errorText_)) + ")";
            throw ErrorBase("Failed performing request: [%d] %s", static_cast<int>(code), text.c_str());
        }
        const CURLcode infoCode = curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
        if (infoCode != CURLE_OK)
            throw ErrorBase("Failed getting response code: [%d] %s", static_cast<int>(infoCode),
                            fromUtf8(curl_easy_strerror(infoCode)).c_str());
        if (status >= 200 && status <= 299) {
            // By now the output already holds the first `successLimit` bytes; the exception tells
            // the caller that they are not the whole answer.
            if (transfer.received > transfer.written)
                throw ErrorBase("Invalid server response - answer of %lld bytes, more than the %lld expected.",
                                static_cast<long long>(transfer.received), static_cast<long long>(transfer.successLimit));
            break;
        }
        // A 404 without a body gets the client text and a 503 the server text. A body of a single
        // byte counts as none, and the text follows it.
        if (!isRedirect(status)) {
            // An error answer without a body of its own gets a fixed explanation.
            if (transfer.received <= 1 && status >= 400)
                *transfer.output << (status < 500 ? kClientErrorText : kServerErrorText);
            break;
        }

        char* location = nullptr;
        // Gives an absolute address even when the Location header was relative, resolved against
        // the URL just requested.
        const CURLcode redirectCode = curl_easy_getinfo(handle_, CURLINFO_REDIRECT_URL, &location);
        if (redirectCode != CURLE_OK)
            throw ErrorBase("Failed getting redirect url: [%d] %s", static_cast<int>(redirectCode),
                            fromUtf8(curl_easy_strerror(redirectCode)).c_str());
        if (!location) break;  // nowhere to go: the redirect status is the answer
        // Copied because the text belongs to the handle, which the next configure() resets.
        const std::string target = location;
        // Checked before following, so kMaxRedirects redirects are still followed and the next one
        // raises.
        if (redirects == kMaxRedirects)
            throw ErrorBase("Failed performing request: more than %d redirects, the last to %s", kMaxRedirects,
                            target.c_str());
        // Compared with the address just requested, not the first one, so each step of a chain is
        // judged by itself.
        const Origin from(url), to(target);
        if (to.scheme != "http" && to.scheme != "https")
            throw ErrorBase("Refused redirect to %s: only http and https addresses are followed.",
                            target.c_str());
        // The way up from http to https is allowed, but the differing scheme makes it another
        // origin, and the credentials are dropped below.
        if (from.scheme == "https" && to.scheme == "http")
            throw ErrorBase("Refused redirect from https to http: %s", target.c_str());
        // Credentials never follow the request to another server or another scheme.
        if (!from.sameAs(to)) transfer.keepCredentials = false;
        // Without an input configure() makes a GET without content headers, for this and all later
        // steps. The other redirects, 301 and 302 included, repeat the method and send the body
        // again.
        if (status == 303) {
            transfer.input = nullptr;  // the answer is to be fetched with a GET
        } else if (transfer.input) {
            // Reading to the end left the fail bit set, and seekg() would not move a stream in
            // that state.
            transfer.input->clear();
            if (transfer.inputStart == std::streampos(-1) || !transfer.input->seekg(transfer.inputStart))
                throw ErrorBase("Failed sending the data again after a redirect to %s: the input cannot be rewound.",
                                target.c_str());
        }
        url = target;
    }
    // Catches what no callback saw: the fixed explanation above failing to be written, or a stream
    // already broken when the answer had no body.
    if (!*transfer.output) throw ErrorBase("Failed writing the answer to its output stream.");

    // The text belongs to the handle, so it is converted into the caller's string here; without
    // such a header that string stays empty.
    char* contentType = nullptr;
    if (curl_easy_getinfo(handle_, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        answerContentType = fromUtf8(contentType);
    return status;
}

}  // namespace zol
