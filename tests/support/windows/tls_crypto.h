#pragma once
// The primitives of TLS 1.2 with TLS_RSA_WITH_AES_128_GCM_SHA256 (RFC 5246,
// RFC 5288) for the loopback test server, on the system's own cryptography (CNG).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavelloq::test_support::net::tls {

// `count` bytes from the system's random number generator.
std::string RandomBytes(std::size_t count);
std::string Sha256(std::string_view data);
// TLS 1.2's pseudo-random function (P_SHA256 over label and seed), `size` bytes.
std::string Prf(std::string_view secret, std::string_view label, std::string_view seed,
                std::size_t size);

// One direction of a connection's record protection: AES-128-GCM with the
// write key and the 4-byte implicit part of the nonce.
class RecordCipher {
  public:
    RecordCipher(std::string_view key, std::string_view salt);
    ~RecordCipher();
    RecordCipher(const RecordCipher&) = delete;
    RecordCipher& operator=(const RecordCipher&) = delete;

    bool Valid() const { return key_ != nullptr; }
    // The fragment of record number `sequence`: explicit nonce, ciphertext, tag.
    std::string Seal(std::uint64_t sequence, std::uint8_t type, std::string_view plain) const;
    // The content of a sealed fragment; false when it does not authenticate.
    bool Open(std::uint64_t sequence, std::uint8_t type, std::string_view fragment,
              std::string* plain) const;

  private:
    void* algorithm_ = nullptr;
    void* key_ = nullptr;
    std::string salt_;
};

}  // namespace tavelloq::test_support::net::tls
