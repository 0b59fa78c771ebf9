// A certificate authority made at test time, issuing server certificates for the fake server.
#pragma once

#include "support/fake_server.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace vxtest {

class TestCertificateAuthority {
public:
    // Writes the authority's certificate and key into the folder.
    explicit TestCertificateAuthority(const boost::filesystem::path& folder);

    // The authority's certificate (PEM), to be trusted by the client under test.
    const std::string& caFile() const { return caFile_; }

    // A server certificate signed by this authority for the given subject alternative names,
    // written in OpenSSL's form ("DNS:localhost", "IP:127.0.0.1").
    TlsFiles issue(const std::string& fileStem, const std::vector<std::string>& altNames) const;

private:
    boost::filesystem::path folder_;
    std::string caFile_;
    std::string caKeyFile_;
};

}  // namespace vxtest
