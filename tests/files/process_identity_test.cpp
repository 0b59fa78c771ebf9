#include "files/process_identity.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ProcessNames, PidAndHost) {
    EXPECT_EQ(zol::processIdString(), std::to_string(::getpid()));
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(zol::environmentId(), zol::processIdString() + "@" + host);
}

}  // namespace
