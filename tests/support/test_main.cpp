// The start of every test program. Whoever runs the suite, and wherever, each test starts from
// the same world: files it makes get the usual modes whatever the runner's umask, programs are
// found on the system's own PATH, and none of the runner's variables (a CI service's, a proxy,
// a token, git settings) reaches the code under test unless a test sets it.
#include "support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);  // reads the GTEST_ variables before they go
    ::umask(022);
    for (const std::string& name : vxtest::runnerVariables()) ::unsetenv(name.c_str());
    ::setenv("PATH", vxtest::kSystemPath, 1);
    return RUN_ALL_TESTS();
}
