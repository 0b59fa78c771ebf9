// Credential sources of the space connection, in their order.
#include "server/credentials.h"

#include "credentials/netrc.h"
#include "files/trusted_file.h"
#include "system/paths.h"
#include "system/text.h"

#include <boost/filesystem/path.hpp>

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace zol {
namespace {

// Far above any real .netrc: a FIFO, a device or a file that grows without end is no .netrc.
constexpr std::size_t kMaxNetrcBytes = std::size_t{1} << 20;

const passwd* effectiveUser() { return ::getpwuid(::geteuid()); }

std::string homeFolder() {
    if (const char* home = std::getenv("HOME")) return home;
    if (const passwd* user = effectiveUser(); user && user->pw_dir) return user->pw_dir;
    return {};
}

}  // namespace

std::optional<Credentials> netrcCredentials(const std::string& host, std::vector<std::string>* warnings) {
    if (host.empty()) return std::nullopt;
    const std::string home = homeFolder();
    if (home.empty()) return std::nullopt;
    const std::string path =
        (boost::filesystem::path(absolutePath(home)).lexically_normal() / ".netrc").string();
    // The transport never reads the file itself: it would look the entry up by the host's name
    // alone and send one port's password to every port of that host.
    TrustedFileRules rules;
    rules.maxBytes = kMaxNetrcBytes;
    const TrustedFile file = readTrustedFile(path, rules);
    if (!file.read()) {
        if (file.outcome != TrustedFile::Outcome::missing && warnings)
            warnings->push_back("The .netrc file \"" + path + "\" is not read: " + file.reason(kMaxNetrcBytes) + ".");
        return std::nullopt;
    }
    return netrcEntryFor(withoutByteOrderMark(file.content), host);
}

Credentials chooseCredentials(const std::string& urlUser, const std::string& urlPassword,
                              const std::string& host, const std::optional<std::string>& ciApiKey,
                              std::vector<std::string>* warnings) {
    // A user name standing alone in the address is a token as likely as a name.
    if (!urlUser.empty()) return {urlUser, urlPassword, urlPassword.empty()};
    if (const char* token = std::getenv("VORLANDIX_TOKEN")) {
        const Credentials credentials = tokenCredentials(token);
        if (credentials.user.empty() && credentials.password.empty())
            return netrcCredentials(host, warnings).value_or(Credentials{});
        return credentials;
    }
    if (ciApiKey) return {"build-bot", *ciApiKey};
    if (std::optional<Credentials> entry = netrcCredentials(host, warnings)) return *entry;
    Credentials credentials{"", urlPassword};
    if (const passwd* user = effectiveUser(); user && user->pw_name) credentials.user = user->pw_name;
    return credentials;
}

}  // namespace zol
