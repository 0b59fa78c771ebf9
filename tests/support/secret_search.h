// Whether a secret got out of a run of the built client: into what it printed, into a request
// the fake server received (also as a proxy, for any host), or into a file it wrote.
#pragma once

#include "support/fake_server.h"
#include "support/run_program.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace vxtest {

// The places that hold the secret, one line each ("stdout", "GET /x header Authorization",
// "file /tmp/.../r.xml", ...). Basic credentials are decoded and reporter XML is read back with
// its annotation contents unpacked, so a secret cannot hide in Base64 or gzip.
std::vector<std::string> placesHoldingSecret(const std::string& secret, const ProgramResult& result,
                                             const FakeServer& server,
                                             const std::vector<boost::filesystem::path>& folders);

// The "user:password" of a "Basic ..." Authorization header; empty for any other header.
std::string basicCredentials(const std::string& header);

// A test failure that names every place holding the secret.
void expectSecretNowhere(const std::string& secret, const ProgramResult& result, const FakeServer& server,
                         const std::vector<boost::filesystem::path>& folders);

}  // namespace vxtest
