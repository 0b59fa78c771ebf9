// A certificate authority made at test time, issuing server certificates for the fake server.
#pragma once

#include "support/fake_server.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>
#include <vector>

struct evp_pkey_st;
struct x509_st;

namespace vxtest {

class TestCertificateAuthority {
public:
    // Writes the authority's certificate into the folder; issued certificates go there too.
    explicit TestCertificateAuthority(const boost::filesystem::path& folder);

    // The authority's certificate (PEM), to be trusted by the client under test.
    const std::string& caFile() const { return caFile_; }

    // A server certificate signed by this authority for the given subject alternative names,
    // written in OpenSSL's form ("DNS:localhost", "IP:127.0.0.1").
    TlsFiles issue(const std::string& fileStem, const std::vector<std::string>& altNames) const;

private:
    boost::filesystem::path folder_;
    std::string caFile_;
    std::shared_ptr<evp_pkey_st> caKey_;
    std::shared_ptr<x509_st> caCertificate_;
};

}  // namespace vxtest
