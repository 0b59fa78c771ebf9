// Parsing, completion and printing of server, space and file URLs.
#include "config/url.h"

#include "credentials/url_credentials.h"
#include "credentials/user_password.h"
#include "system/paths.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

#include <cctype>
#include <optional>
#include <utility>

namespace fs = boost::filesystem;

namespace zol {

namespace {

// Groups: 2 scheme, 5 user, 7 password, 8 host and port, 10 port, 11 path, 13 query, 15 fragment.
// The scheme is read in any letter case. The user and password groups never match: the user
// information is taken out of the text before the match.
// The leading blanks, the path and the query never give characters back (possessive "*+"):
// when the longest run leads to no match, no shorter one can, and trying each shorter one made
// a long run of blanks before a stray '?' take quadratic time until the matcher gave up.
const boost::regex& urlPattern() {
    static const boost::regex pattern(
        R"(\s*+(([[:alpha:]]|(?i:file|https?)):)?(//(([^\s:@/]*)(:([^\s@/]*))?@)?(([[:alnum:]\.\-_]*)(:\d+)?))?([^#?]*+)(\?([^/#?]*+))?(#(.*))?\s*$)",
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

// A relative text "name.com/..." is a server address given without its scheme.
bool namesServerWithoutScheme(const std::string& path) {
    const std::string first = path.substr(0, path.find('/'));
    const auto dot = first.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = boost::algorithm::to_lower_copy(first.substr(dot));
    return extension == ".com" || extension == ".net" || extension == ".org" || extension == ".io";
}

// With an authority, what follows the host and its port begins the path (or is empty, and the
// query or fragment follows). Anything else means the authority held what it may not, such as a
// blank in the host or a port that is no number; reading on would take pieces of it for the
// host and the path.
bool pathFollowsAuthority(const std::string& path) {
    const std::string kept = boost::algorithm::trim_right_copy_if(path, kWhiteSpace);
    return kept.empty() || kept.front() == '/';
}

bool isKnownScheme(const std::string& scheme) { return scheme == "file" || scheme == "http" || scheme == "https"; }

// Port numbers end at 65535; a larger one is no port, and no request could use it.
bool isPortInRange(const std::string& port) {
    const std::size_t digits = port.find_first_not_of('0');
    return digits == std::string::npos || (port.size() - digits <= 5 && std::stoul(port.substr(digits)) <= 65535);
}

// A server address given without its scheme, read with "https://" in front: it must give the
// credentials it was read to hold, and none when it was read to hold none.
Url withHttpsScheme(const std::string& text, const Credentials& credentials) {
    Url url("https://" + text, std::string());
    if (url.user != credentials.user || url.password != credentials.password) return Url(std::string(), std::string());
    return url;
}

}  // namespace

Url::Url(const std::string& text, const std::string& baseText) {
    scheme = UrlStatus::invalid;
    if (text.empty() && baseText.empty()) return;
    // A scheme the client does not speak is refused, never read as a project on the configured
    // server with the text's credentials in its name.
    const std::string_view named = authorityScheme(text);
    if (named.size() > 1 && !isKnownScheme(boost::algorithm::to_lower_copy(std::string(named)))) return;
    // The credentials are where every reading of an address finds them; a password that breaks
    // the rules makes no URL, and no piece of it becomes a host or a path.
    const std::optional<UserInfo> userInfo = findUserInfo(text);
    if (userInfo && !userInfo->wellFormed) return;
    Credentials credentials;
    if (userInfo)
        credentials = splitUserPassword(std::string_view(text).substr(userInfo->begin, userInfo->end - userInfo->begin));
    std::string reading = text;
    if (userInfo && !userInfo->withoutScheme) {
        user = credentials.user;
        password = credentials.password;
        reading.erase(userInfo->begin, userInfo->end + 1 - userInfo->begin);
    }

    boost::smatch match;
    if (!boost::regex_match(reading, match, urlPattern())) {
        // "user:pa?ss@host/..." matches only once its scheme is in front
        *this = userInfo && userInfo->withoutScheme ? withHttpsScheme(text, credentials)
                                                    : Url(std::string(), std::string());
        return;
    }
    scheme = boost::algorithm::to_lower_copy(match[2].str());
    host = match[8].str();
    path = boost::algorithm::trim_right_copy_if(match[11].str(), boost::is_any_of("/ \t"));
    if (match[10].matched && !isPortInRange(match[10].str().substr(1))) {
        *this = Url(std::string(), std::string());
        return;
    }

    if (host == "." || host == "localhost") host.clear();

    if (isKnownScheme(scheme)) {
        // "https:user:password@host" has no authority for its credentials
        if (userInfo && userInfo->withoutScheme) {
            *this = Url(std::string(), std::string());
            return;
        }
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
        } else if ((userInfo && userInfo->withoutScheme) ||
                   (!path.empty() && path.front() != '/' && namesServerWithoutScheme(path))) {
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
        *this = withHttpsScheme(text, credentials);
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
