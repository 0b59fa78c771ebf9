// Credential sources of the space connection, in their order.
#include "server/credentials.h"

#include "system/paths.h"
#include "system/text.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zol {
namespace {

const passwd* effectiveUser() { return ::getpwuid(::geteuid()); }

std::string homeFolder() {
    if (const char* home = std::getenv("HOME")) return home;
    if (const passwd* user = effectiveUser(); user && user->pw_dir) return user->pw_dir;
    return {};
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The words of one .netrc line; a word in double quotes may hold blanks and backslash escapes.
std::vector<std::string> netrcWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == line.size()) return words;
        std::string word;
        if (line[at] == '"') {
            for (++at; at < line.size() && line[at] != '"'; ++at) {
                if (line[at] == '\\' && at + 1 < line.size()) {
                    const char escaped = line[++at];
                    word += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
                } else {
                    word += line[at];
                }
            }
            ++at;
        } else {
            while (at < line.size() && !isBlank(line[at])) word += line[at++];
        }
        words.push_back(std::move(word));
    }
}

}  // namespace

std::optional<Credentials> netrcCredentials(const std::string& host) {
    if (host.empty()) return std::nullopt;
    const std::string home = homeFolder();
    if (home.empty()) return std::nullopt;
    const boost::filesystem::path file = boost::filesystem::path(absolutePath(home)).lexically_normal() / ".netrc";
    std::ifstream in(file.string());
    skipByteOrderMark(in);

    // The transport never reads the file itself: it would look the entry up by the host's name
    // alone and send one port's password to every port of that host.
    std::optional<Credentials> entry;  // set from the matching "machine" to the next entry
    std::string key;                   // the keyword whose value is the next word
    bool machineBeginsLine = false;
    bool inMacro = false;
    std::string line;
    while (std::getline(in, line)) {
        if (inMacro) {  // a macro's lines run to the first empty line
            inMacro = !line.empty() && line != "\r";
            continue;
        }
        const std::vector<std::string> words = netrcWords(line);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (!key.empty()) {
                // Only a line that begins with "machine" and names the host on it matches.
                if (key == "machine" && machineBeginsLine && i == 1 && word == host) entry.emplace();
                else if (key == "login" && entry) entry->user = word;
                else if (key == "password" && entry) entry->password = word;
                inMacro = key == "macdef";
                key.clear();
                if (inMacro) break;
            } else if (word == "machine" || word == "default" || word == "macdef") {
                if (entry) return entry;
                key = word == "default" ? std::string() : word;
                machineBeginsLine = i == 0 && line.compare(0, 7, "machine") == 0;
            } else if (word == "login" || word == "password" || word == "account") {
                key = word;
            }
        }
        if (key == "machine") key.clear();  // a machine line without a name names none
    }
    return entry;
}

Credentials chooseCredentials(const std::string& urlUser, const std::string& urlPassword,
                              const std::string& host, const std::optional<std::string>& ciApiKey) {
    if (!urlUser.empty()) return {urlUser, urlPassword};
    if (const char* token = std::getenv("VORLANDIX_TOKEN")) {
        const std::string text = token;
        const std::size_t colon = text.find(':');
        Credentials credentials{text, ""};
        if (colon != std::string::npos) credentials = {text.substr(0, colon), text.substr(colon + 1)};
        if (credentials.user.empty() && credentials.password.empty())
            return netrcCredentials(host).value_or(credentials);
        return credentials;
    }
    if (ciApiKey) return {"build-bot", *ciApiKey};
    if (std::optional<Credentials> entry = netrcCredentials(host)) return *entry;
    Credentials credentials{"", urlPassword};
    if (const passwd* user = effectiveUser(); user && user->pw_name) credentials.user = user->pw_name;
    return credentials;
}

}  // namespace zol
