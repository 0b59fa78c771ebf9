// The credentials in the proxy variables libcurl reads: its messages quote a proxy address
// whole when it cannot read it, so they become secrets of the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zol {

// The secrets of one proxy address: its user info and the password in it (after the first
// ':'), each also percent-decoded when that differs, and the Basic header's text of the decoded
// user and password. The user info is where every reading of
// an address finds it, also when the password breaks the rules with a '/', '@' or blank: the
// addresses libcurl cannot read are those it quotes. None without user info.
std::vector<std::string> proxySecrets(std::string_view proxy);

// Remembers the secrets of http_proxy, HTTP_PROXY, https_proxy, HTTPS_PROXY, all_proxy and
// ALL_PROXY as secrets of the run.
void rememberProxySecrets();

}  // namespace zol
