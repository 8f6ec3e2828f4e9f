/*
 * Does the cryptography of TLS 1.2 records and key derivation on Windows' CNG: hashes, the
 * pseudo-random function, and AES-GCM sealing and opening. Hashing and HMAC share one routine, and
 * the key derivation is built on that HMAC. Sealing and opening build nonce and additional data
 * with the same helpers, so both ends agree only if they count records alike. The cipher keeps no
 * record count; the caller passes the number each time.
 */
#include "tests/support/windows/tls_crypto.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <bcrypt.h>

namespace tavelloq::test_support::net::tls {
namespace {

constexpr std::size_t ExplicitNonceSize = 8;
constexpr std::size_t TagSize = 16;

PUCHAR Raw(std::string& bytes) {
    return reinterpret_cast<PUCHAR>(bytes.data());
}

// CNG declares its input buffers without const. The cast is for such inputs only; output goes
// through the overload above.
PUCHAR Raw(std::string_view bytes) {
    return reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
}

class Algorithm {
  public:
    Algorithm(const wchar_t* name, ULONG flags) {
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle_, name, nullptr, flags))) {
            handle_ = nullptr;
        }
    }
    ~Algorithm() {
        if (handle_ != nullptr) {
            BCryptCloseAlgorithmProvider(handle_, 0);
        }
    }
    Algorithm(const Algorithm&) = delete;
    Algorithm& operator=(const Algorithm&) = delete;
    BCRYPT_ALG_HANDLE Get() const { return handle_; }

  private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// SHA-256 of `data`, keyed (HMAC) when `key` is given; empty on failure.
std::string Digest(const std::string_view* key, std::string_view data) {
    // The key is a pointer so that an empty key still selects HMAC; only a null one means the
    // plain hash.
    const Algorithm algorithm(BCRYPT_SHA256_ALGORITHM, key ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0);
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (algorithm.Get() == nullptr ||
        !BCRYPT_SUCCESS(BCryptCreateHash(algorithm.Get(), &hash, nullptr, 0,
                                         key ? Raw(*key) : nullptr,
                                         key ? static_cast<ULONG>(key->size()) : 0, 0))) {
        return {};
    }
    std::string out(32, '\0');
    const bool done =
        BCRYPT_SUCCESS(BCryptHashData(hash, Raw(data), static_cast<ULONG>(data.size()), 0)) &&
        BCRYPT_SUCCESS(BCryptFinishHash(hash, Raw(out), static_cast<ULONG>(out.size()), 0));
    // The hash goes before `algorithm`, whose destructor closes the provider it was created from.
    BCryptDestroyHash(hash);
    return done ? out : std::string();
}

std::string HmacSha256(std::string_view key, std::string_view data) {
    return Digest(&key, data);
}

std::string SequenceBytes(std::uint64_t sequence) {
    std::string out(8, '\0');
    // Filled from the last byte backwards, which gives big-endian order: 258 puts 2 in byte 7 and
    // 1 in byte 6, and the rest stay zero.
    for (int i = 7; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<char>(sequence & 0xFF);
        sequence >>= 8;
    }
    return out;
}

// The additional data of a record: its number, type, version and content length.
std::string AdditionalData(std::uint64_t sequence, std::uint8_t type, std::size_t length) {
    std::string out = SequenceBytes(sequence);
    out += static_cast<char>(type);
    out += "\x03\x03";
    // Two bytes, high one first: a length of 300 becomes 1 and 44. Lengths must stay within 65535
    // to fit.
    out += static_cast<char>((length >> 8) & 0xFF);
    out += static_cast<char>(length & 0xFF);
    return out;
}

// AES-GCM's parameters of one record: nonce, additional data and tag.
BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO GcmInfo(std::string& nonce, std::string& additional,
                                              PUCHAR tag, std::size_t tagSize) {
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    // The structure only points into the caller's strings, so they must outlive the encrypt or
    // decrypt call and must not be resized before it.
    info.pbNonce = Raw(nonce);
    info.cbNonce = static_cast<ULONG>(nonce.size());
    info.pbAuthData = Raw(additional);
    info.cbAuthData = static_cast<ULONG>(additional.size());
    info.pbTag = tag;
    info.cbTag = static_cast<ULONG>(tagSize);
    return info;
}

}  // namespace

std::string RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    BCryptGenRandom(nullptr, Raw(out), static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return out;
}

std::string Sha256(std::string_view data) {
    return Digest(nullptr, data);
}

std::string Prf(std::string_view secret, std::string_view label, std::string_view seed,
                std::size_t size) {
    const std::string labelAndSeed = std::string(label) + std::string(seed);
    std::string out;
    std::string a = labelAndSeed;  // A(0)
    // Each round chains `a` through HMAC once more and appends 32 bytes made from it and the seed.
    // A size of 48 takes two rounds, 64 bytes, and the resize below drops the last 16.
    while (out.size() < size) {
        a = HmacSha256(secret, a);
        if (a.empty()) {
            return {};
        }
        out += HmacSha256(secret, a + labelAndSeed);
    }
    out.resize(size);
    return out;
}

RecordCipher::RecordCipher(std::string_view key, std::string_view salt) : salt_(salt) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0))) {
        return;
    }
    algorithm_ = algorithm;
    BCRYPT_KEY_HANDLE handle = nullptr;
    // The chaining mode is set before the key is generated, since a key takes its mode from the
    // provider at that moment. The size passed is in bytes and includes the terminating zero.
    if (BCRYPT_SUCCESS(
            BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                              reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                              sizeof BCRYPT_CHAIN_MODE_GCM, 0)) &&
        BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(algorithm, &handle, nullptr, 0, Raw(key),
                                                  static_cast<ULONG>(key.size()), 0))) {
        key_ = handle;
    }
}

RecordCipher::~RecordCipher() {
    // The key was made from the provider, so it is destroyed first.
    if (key_ != nullptr) {
        BCryptDestroyKey(static_cast<BCRYPT_KEY_HANDLE>(key_));
    }
    if (algorithm_ != nullptr) {
        BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(algorithm_), 0);
    }
}

std::string RecordCipher::Seal(std::uint64_t sequence, std::uint8_t type,
                               std::string_view plain) const {
    const std::string explicitNonce = SequenceBytes(sequence);
    // The record number serves as the explicit part of the nonce. GCM breaks down if a nonce
    // repeats under one key, so a caller must not seal two records with the same number.
    std::string nonce = salt_ + explicitNonce;
    std::string additional = AdditionalData(sequence, type, plain.size());
    // Laid out as explicit nonce, ciphertext, tag. GCM does not pad, so 100 bytes of plain text
    // give 124: the ciphertext starts at 8 and the tag at 108.
    std::string out = explicitNonce + std::string(plain.size() + TagSize, '\0');
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info =
        GcmInfo(nonce, additional, Raw(out) + ExplicitNonceSize + plain.size(), TagSize);
    ULONG written = 0;
    if (!BCRYPT_SUCCESS(BCryptEncrypt(static_cast<BCRYPT_KEY_HANDLE>(key_), Raw(plain),
                                      static_cast<ULONG>(plain.size()), &info, nullptr, 0,
                                      Raw(out) + ExplicitNonceSize,
                                      static_cast<ULONG>(plain.size()), &written, 0))) {
        return {};
    }
    return out;
}

bool RecordCipher::Open(std::uint64_t sequence, std::uint8_t type, std::string_view fragment,
                        std::string* plain) const {
    // Exactly 24 bytes is accepted: a record with empty content.
    if (fragment.size() < ExplicitNonceSize + TagSize) {
        return false;
    }
    const std::size_t length = fragment.size() - ExplicitNonceSize - TagSize;
    // The nonce is read from the fragment, but the record number in the additional data is the
    // caller's own count. A record that is repeated or out of order therefore fails the tag check.
    std::string nonce = salt_ + std::string(fragment.substr(0, ExplicitNonceSize));
    std::string additional = AdditionalData(sequence, type, length);
    std::string tag(fragment.substr(ExplicitNonceSize + length));
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = GcmInfo(nonce, additional, Raw(tag), tag.size());
    // Overwritten before the tag is checked, so its content counts only when the result is true.
    plain->assign(length, '\0');
    ULONG written = 0;
    return BCRYPT_SUCCESS(BCryptDecrypt(static_cast<BCRYPT_KEY_HANDLE>(key_),
                                        Raw(fragment.substr(ExplicitNonceSize, length)),
                                        static_cast<ULONG>(length), &info, nullptr, 0, Raw(*plain),
                                        static_cast<ULONG>(length), &written, 0));
}

}  // namespace tavelloq::test_support::net::tls
