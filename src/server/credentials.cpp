// Credential sources of the space connection, in their order.
#include "server/credentials.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <fstream>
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

// libcurl looks .netrc entries up by host name alone, so the port never takes part.
std::string hostName(const std::string& host) {
    const std::size_t colon = host.rfind(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

}  // namespace

bool netrcNamesHost(const std::string& host) {
    const std::string name = hostName(host);
    const std::string home = homeFolder();
    if (home.empty()) return false;
    const boost::filesystem::path file =
        boost::filesystem::absolute(home).lexically_normal() / ".netrc";
    std::ifstream in(file.string());
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 7, "machine") != 0) continue;
        std::string machine;
        if (line.size() > 8) {
            const std::size_t login = line.find("login", 8);
            machine = line.substr(8, login == std::string::npos ? login : login - 8);
        }
        boost::algorithm::trim(machine);
        if (machine == name) return true;
    }
    return false;
}

Credentials chooseCredentials(const std::string& urlUser, const std::string& urlPassword,
                              const std::string& host, const std::optional<std::string>& ciApiKey) {
    if (!urlUser.empty()) return {urlUser, urlPassword};
    if (const char* token = std::getenv("VORLANDIX_TOKEN")) {
        const std::string text = token;
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) return {text, ""};
        return {text.substr(0, colon), text.substr(colon + 1)};
    }
    if (ciApiKey) return {"build-bot", *ciApiKey};
    Credentials credentials{"", urlPassword};
    if (const passwd* user = effectiveUser(); user && user->pw_name) credentials.user = user->pw_name;
    if (netrcNamesHost(host)) credentials.user.clear();
    return credentials;
}

}  // namespace zol
