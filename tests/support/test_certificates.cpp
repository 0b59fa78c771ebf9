// Test certificates made with OpenSSL's own functions: an EC P-256 authority and leaf certificates.
#include "support/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/algorithm/string/join.hpp>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vxtest {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using FilePtr = std::unique_ptr<FILE, decltype(&std::fclose)>;

// Turns the failure results of the OpenSSL calls into exceptions, so a test stops at the step that
// failed.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what + " failed");
}

KeyPtr makeKey() {
    KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context names issuer and subject because values such as "hash" and "keyid:always" are
    // computed from these certificates.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "certificate extension");
    // Position -1 appends. The certificate takes a copy, so the extension is still freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for the key, signed by the issuer (itself when issuer is null).
CertPtr makeCertificate(EVP_PKEY* key, const std::string& commonName, long serial, X509* issuer,
                        EVP_PKEY* issuerKey, const std::vector<std::string>& altNames) {
    CertPtr cert(X509_new(), &X509_free);
    check(cert != nullptr, "certificate allocation");
    X509* x = cert.get();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Valid from an hour ago, which tolerates small clock differences, until 7 * 24 * 3600 =
    // 604800 seconds from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 7 * 24 * 3600);
    // The key must be in place before the subject key identifier is added, as that is a hash of
    // it.
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : x;
    // The authority needs this identifier as well: "keyid:always" on a leaf copies it from the
    // issuer and fails without it.
    addExtension(x, signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        addExtension(x, signer, NID_authority_key_identifier, "keyid:always");
        addExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(x, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(x, signer, NID_ext_key_usage, "serverAuth");
        addExtension(x, signer, NID_subject_alt_name, boost::algorithm::join(altNames, ","));
    } else {
        addExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last, since the signature covers all fields and extensions set above.
    // `X509_sign` returns the signature's size, or 0 on failure.
    check(X509_sign(x, issuer ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

FilePtr openForWriting(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "w"), &std::fclose);
    check(file != nullptr, "opening a certificate file");
    return file;
}

void writeCertificate(X509* cert, const std::string& path) {
    // The temporary file handle lives until the end of the full expression, so the file is closed
    // once the certificate is written.
    check(PEM_write_X509(openForWriting(path).get(), cert) == 1, "writing a certificate");
}

void writeKey(EVP_PKEY* key, const std::string& path) {
    // Without a cipher and a password the key is stored unencrypted, so a server can load it
    // without asking.
    check(PEM_write_PrivateKey(openForWriting(path).get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "writing a key");
}

}  // namespace

// Makes a self-signed authority with serial 1. Only its certificate goes to a file; the private
// key stays in memory for `issue`.
TestCertificateAuthority::TestCertificateAuthority(const boost::filesystem::path& folder)
    : folder_(folder), caFile_((folder / "test-ca.pem").string()) {
    KeyPtr key = makeKey();
    CertPtr cert = makeCertificate(key.get(), "Vorlandix Test CA", 1, nullptr, nullptr, {});
    writeCertificate(cert.get(), caFile_);
    caKey_ = std::move(key);
    caCertificate_ = std::move(cert);
}

TlsFiles TestCertificateAuthority::issue(const std::string& fileStem,
                                         const std::vector<std::string>& altNames) const {
    // Shared by all authorities of the process, so each leaf gets a new number, the first one 101.
    static long serial = 100;
    const KeyPtr key = makeKey();
    const CertPtr cert =
        makeCertificate(key.get(), fileStem, ++serial, caCertificate_.get(), caKey_.get(), altNames);
    // The stem serves as common name and as file name, so issuing the same stem again in this
    // folder overwrites both files.
    TlsFiles files{(folder_ / (fileStem + ".pem")).string(), (folder_ / (fileStem + ".key")).string()};
    writeCertificate(cert.get(), files.certificateFile);
    writeKey(key.get(), files.keyFile);
    return files;
}

}  // namespace vxtest
