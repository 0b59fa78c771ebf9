// Whether a secret got out of a run of the built client: into what it printed, into a request
// the fake server received (also as a proxy, for any host), into a file it wrote, or into its
// command line as other users read it while it runs. Every form the client may send a secret in
// is looked for: as it is, percent-encoded, and inside Base64 (as "user:password" in a Basic
// header).
#pragma once

#include "support/fake_server.h"
#include "support/run_program.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace vxtest {

// The places that hold the secret, one line each ("stdout", "GET /x header Authorization",
// "file /tmp/.../r.xml", "command line", ...). Texts are also read percent-decoded and with every
// run of Base64 decoded, and reporter XML is read back with its annotation contents unpacked, so
// a secret cannot hide in an escape, in Base64 or in gzip. `commandLine` is what
// `runningCommandLine` read while the run went on (empty: not looked at).
std::vector<std::string> placesHoldingSecret(const std::string& secret, const ProgramResult& result,
                                             const FakeServer& server,
                                             const std::vector<boost::filesystem::path>& folders,
                                             const std::string& commandLine = "");

// The command line of a running process as every local user reads it (/proc/PID/cmdline), its
// words joined by blanks.
std::string runningCommandLine(pid_t pid);

// The "user:password" of a "Basic ..." Authorization header; empty for any other header.
std::string basicCredentials(const std::string& header);

// A test failure that names every place holding the secret.
void expectSecretNowhere(const std::string& secret, const ProgramResult& result, const FakeServer& server,
                         const std::vector<boost::filesystem::path>& folders, const std::string& commandLine = "");

}  // namespace vxtest
