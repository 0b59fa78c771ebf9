// Credential sources of the space connection, in their order.
#include "server/credentials.h"

#include "credentials/netrc.h"
#include "system/paths.h"
#include "system/text.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <unistd.h>

namespace zol {
namespace {

const passwd* effectiveUser() { return ::getpwuid(::geteuid()); }

std::string homeFolder() {
    if (const char* home = std::getenv("HOME")) return home;
    if (const passwd* user = effectiveUser(); user && user->pw_dir) return user->pw_dir;
    return {};
}

}  // namespace

std::optional<Credentials> netrcCredentials(const std::string& host) {
    if (host.empty()) return std::nullopt;
    const std::string home = homeFolder();
    if (home.empty()) return std::nullopt;
    const boost::filesystem::path file = boost::filesystem::path(absolutePath(home)).lexically_normal() / ".netrc";
    // The transport never reads the file itself: it would look the entry up by the host's name
    // alone and send one port's password to every port of that host.
    std::ifstream in(file.string(), std::ios::binary);
    skipByteOrderMark(in);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return netrcEntryFor(text, host);
}

Credentials chooseCredentials(const std::string& urlUser, const std::string& urlPassword,
                              const std::string& host, const std::optional<std::string>& ciApiKey) {
    // A user name standing alone in the address is a token as likely as a name.
    if (!urlUser.empty()) return {urlUser, urlPassword, urlPassword.empty()};
    if (const char* token = std::getenv("VORLANDIX_TOKEN")) {
        Credentials credentials = splitUserPassword(token);
        if (credentials.user.empty() && credentials.password.empty())
            return netrcCredentials(host).value_or(credentials);
        credentials.secretUser = true;
        return credentials;
    }
    if (ciApiKey) return {"build-bot", *ciApiKey};
    if (std::optional<Credentials> entry = netrcCredentials(host)) return *entry;
    Credentials credentials{"", urlPassword};
    if (const passwd* user = effectiveUser(); user && user->pw_name) credentials.user = user->pw_name;
    return credentials;
}

}  // namespace zol
