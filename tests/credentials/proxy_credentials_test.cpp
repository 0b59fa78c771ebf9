// The secrets of a proxy address, read as every address is, as libcurl may quote them.
#include "credentials/proxy_credentials.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProxyCredentials, UserInfoAndPasswordWhereTheAddressHoldsThem) {
    struct {
        const char* proxy;
        std::vector<std::string> secrets;
    } cases[] = {
        {"http://pu:pw@proxy:3128", {"pu:pw", "pw"}},
        {"http://pu:pa/ss@proxy:3128", {"pu:pa/ss", "pa/ss"}},
        {"socks5://pu:a#b?c d@proxy", {"pu:a#b?c d", "a#b?c d"}},
        {"http://pu:p@ss@proxy", {"pu:p@ss", "p@ss"}},
        {"pu:pw@proxy:1", {"pu:pw", "pw"}},
        {"http://pu:p%2Fw%40x@proxy", {"pu:p%2Fw%40x", "pu:p/w@x", "p%2Fw%40x", "p/w@x"}},
        {"http://token@proxy", {"token"}},
        {"http://:pw@proxy", {":pw", "pw"}},
        {"pu:pw@proxy//x", {"pu:pw", "pw"}},
        {"pu:pa//ss@proxy:3128", {"pu:pa//ss", "pa//ss"}},
        {"http://proxy:3128/x@y", {}},
        {"http://proxy:3128", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(zol::proxySecrets(c.proxy), c.secrets) << c.proxy;
}

}  // namespace
