// Parsing, completion and printing of server, space and file URLs.
#include "config/url.h"

#include "system/paths.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

#include <cctype>

namespace fs = boost::filesystem;

namespace zol {

namespace {

// Groups: 2 scheme, 5 user, 7 password, 8 host and port, 11 path, 13 query, 15 fragment.
// The leading blanks, the path and the query never give characters back (possessive "*+"):
// when the longest run leads to no match, no shorter one can, and trying each shorter one made
// a long run of blanks before a stray '?' take quadratic time until the matcher gave up.
const boost::regex& urlPattern() {
    static const boost::regex pattern(
        R"(\s*+(([[:alpha:]]|file|https?):)?(//(([^\s:@/]*)(:([^\s@/]*))?@)?(([[:alnum:]\.\-_]*)(:\d+)?))?([^#?]*+)(\?([^/#?]*+))?(#(.*))?\s*$)",
        boost::regex::perl);
    return pattern;
}

const auto kWhiteSpace = boost::is_any_of(" \t\n\r\f\v");

// Only "does not exist", "passes through a non-folder" and "too long to be a name" count as no
// file (bad text never raises); other status failures (a folder that may not be searched) are
// raised to the caller.
bool isRegularFile(const std::string& path) {
    boost::system::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (error == boost::system::errc::filename_too_long) return false;
    if (error && status.type() == fs::status_error)
        throw fs::filesystem_error("boost::filesystem::status", fs::path(path), error);
    return fs::is_regular_file(status);
}

bool isSingleLetter(const std::string& scheme) {
    return scheme.size() == 1;
}

// A relative text that looks like "user:password@host/..." or "name.com/..." is a server
// address given without its scheme.
bool looksLikeServerWithoutScheme(const std::string& path) {
    const auto at = path.find('@');
    const auto slash = path.find('/');
    if (at != std::string::npos) return slash == std::string::npos || at < slash;
    const std::string first = path.substr(0, slash);
    const auto dot = first.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = boost::algorithm::to_lower_copy(first.substr(dot));
    return extension == ".com" || extension == ".net" || extension == ".org" || extension == ".io";
}

// With an authority, what follows the host and its port begins the path (or is empty, and the
// query or fragment follows). Anything else means the authority held what it may not, such as a
// '/', '@' or blank in a password; reading on would take pieces of the password for the host
// and the path, and send them there.
bool pathFollowsAuthority(const std::string& path) {
    const std::string kept = boost::algorithm::trim_right_copy_if(path, kWhiteSpace);
    return kept.empty() || kept.front() == '/';
}

}  // namespace

Url::Url(const std::string& text, const std::string& baseText) {
    if (text.empty() && baseText.empty()) {
        scheme = UrlStatus::invalid;
        return;
    }
    boost::smatch match;
    if (!boost::regex_match(text, match, urlPattern())) {
        scheme = UrlStatus::invalid;
        return;
    }
    scheme = match[2].str();
    user = match[5].str();
    password = match[7].str();
    host = match[8].str();
    path = boost::algorithm::trim_right_copy_if(match[11].str(), boost::is_any_of("/ \t"));

    if (host == "." || host == "localhost") host.clear();

    if (scheme == "file" || scheme == "http" || scheme == "https") {
        // kept as given
    } else if (isSingleLetter(scheme)) {
        // "u:password@srv/..." is a one-letter user name, not a drive-letter scheme
        if (host.empty()) scheme = UrlStatus::retry;
    } else if (!host.empty()) {
        if (!user.empty() || path.empty()) scheme = "https";
        else scheme = isRegularFile("//" + host + path) ? "file" : "https";
    } else {
        if (!path.empty() && isRegularFile(path)) {
            scheme = "file";
            path = fs::path(absolutePath(path)).lexically_normal().string();
        } else if (!path.empty() && path.front() != '/' && looksLikeServerWithoutScheme(path)) {
            scheme = UrlStatus::retry;
        }
        if (scheme.empty()) {
            scheme = UrlStatus::partial;
            const Url base(baseText, std::string());
            if (base.namesServer()) {
                scheme = base.scheme;
                user = base.user;
                password = base.password;
                host = base.host;
                if (path.empty()) {
                    path = "/" + base.path;
                } else if (path.find('/') == std::string::npos) {
                    const std::string project = base.segments.empty() ? std::string() : base.segments.front();
                    path = "/" + project + "/" + path;
                }
            }
        }
    }

    if (match[3].matched && scheme != "file" && scheme != UrlStatus::retry &&
        !pathFollowsAuthority(match[11].str())) {
        *this = Url(std::string(), std::string());
        return;
    }

    if (scheme == UrlStatus::retry) {
        *this = Url("https://" + text, std::string());
        return;
    }

    query = match[13].str();
    fragment = match[15].str();
    if (!path.empty() && path.front() == '/') path.erase(0, 1);

    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) segments.push_back(boost::algorithm::trim_copy_if(path.substr(start, end - start), kWhiteSpace));
        start = end + 1;
    }
}

bool Url::isHttp() const {
    return scheme == "http" || scheme == "https";
}

std::string Url::base(bool withCredentials) const {
    std::string text = scheme + "://";
    if (withCredentials && !user.empty()) text += user + ":" + password + "@";
    return text + host;
}

std::string Url::toString(bool withCredentials) const {
    std::string text = base(withCredentials) + "/" + path;
    if (!query.empty()) text += "?" + query;
    if (!fragment.empty()) text += "#" + fragment;
    return text;
}

std::string Url::localPath() const {
    if (host.empty()) return "/" + path;
    return "//" + host + "/" + path;
}

std::string Url::spacePath() const {
    std::string space;
    for (std::size_t i = 1; i < segments.size(); ++i) {
        if (i > 1) space += '/';
        space += segments[i];
    }
    return space;
}

}  // namespace zol
