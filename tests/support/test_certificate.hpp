#pragma once
// A fresh self-signed certificate for "localhost" and 127.0.0.1, made at test time, so
// the loopback test service can speak HTTPS and a client can be told to trust it.
#include <string>

namespace ve::test {

struct TestCertificate {
  std::string certificatePem;
  std::string privateKeyPem;
};

// A P-256 key and a certificate valid from an hour ago for two days, naming "localhost"
// and 127.0.0.1. Throws std::runtime_error when OpenSSL fails.
TestCertificate makeSelfSignedCertificate();

}  // namespace ve::test
