// The secrets of a proxy address, read as every address is, in the forms libcurl may quote or send them.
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
        {"http://pu:pw@proxy:3128", {"pu:pw", "pw", "cHU6cHc="}},
        {"http://pu:pa/ss@proxy:3128", {"pu:pa/ss", "pa/ss", "cHU6cGEvc3M="}},
        {"socks5://pu:a#b?c d@proxy", {"pu:a#b?c d", "a#b?c d", "cHU6YSNiP2MgZA=="}},
        {"http://pu:p@ss@proxy", {"pu:p@ss", "p@ss", "cHU6cEBzcw=="}},
        {"pu:pw@proxy:1", {"pu:pw", "pw", "cHU6cHc="}},
        {"http://pu:p%2Fw%40x@proxy", {"pu:p%2Fw%40x", "pu:p/w@x", "p%2Fw%40x", "p/w@x", "cHU6cC93QHg="}},
        {"http://token@proxy", {"token", "dG9rZW46"}},
        {"http://:pw@proxy", {":pw", "pw", "OnB3"}},
        {"pu:pw@proxy//x", {"pu:pw", "pw", "cHU6cHc="}},
        {"pu:pa//ss@proxy:3128", {"pu:pa//ss", "pa//ss", "cHU6cGEvL3Nz"}},
        {"http://proxy:3128/x@y", {}},
        {"http://proxy:3128", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(zol::proxySecrets(c.proxy), c.secrets) << c.proxy;
}

}  // namespace
