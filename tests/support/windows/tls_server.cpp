// The loopback server's side of TLS on Windows. Wine's Schannel has no server
// side (AcceptSecurityContext gives SEC_E_UNSUPPORTED_FUNCTION) and Debian has
// no TLS library for mingw-w64, so the server speaks the one TLS 1.2 cipher
// suite it needs, TLS_RSA_WITH_AES_128_GCM_SHA256, on the system's own
// cryptography: enough for WinHTTP and WinINet (Windows' and Wine's) as
// clients, and no more. No resumption, renegotiation or client certificates.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_settings.h"
#include "tests/support/socket_shim.h"
#include "tests/support/windows/test_certificates.h"
#include "tests/support/windows/tls_crypto.h"

namespace tavelloq::test_support::net {
namespace {

using tls::RecordCipher;
using tls::TestCertificates;

enum ContentType : std::uint8_t {
    ChangeCipher = 20,
    Alert = 21,
    Handshake = 22,
    ApplicationData = 23,
};

// These number a separate layer from ContentType, so the two 20s do not clash: ChangeCipher is a
// record's type, while Finished is the first byte of a message inside a Handshake record.
enum HandshakeType : std::uint8_t {
    ClientHello = 1,
    ServerHello = 2,
    Certificate = 11,
    ServerHelloDone = 14,
    ClientKeyExchange = 16,
    Finished = 20,
};

constexpr std::uint16_t RsaAes128GcmSha256 = 0x009C;
constexpr std::uint16_t RenegotiationInfo = 0xFF01;
// Not a real suite: a client puts this value in its suite list to say what an empty
// RenegotiationInfo extension would say.
constexpr std::uint16_t EmptyRenegotiationInfoScsv = 0x00FF;
constexpr std::size_t MaxFragment = 16384;
// TLS 1.2 lets protection add up to 2048 bytes to a fragment, so the largest length accepted is
// 16384 + 2048 = 18432.
constexpr std::size_t MaxSealedFragment = MaxFragment + 2048;
constexpr std::size_t MaxHandshakeMessage = 1 << 16;
constexpr std::size_t RandomSize = 32;

// The low `bytes` bytes of `value`, highest first: Big(300, 3) gives 00 01 2C. Higher bytes are
// dropped, so the value must fit the field.
std::string Big(std::size_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// Reads big-endian fields off the front of a message; every read fails once
// one has run past the end.
class Reader {
  public:
    explicit Reader(std::string_view data) : data_(data) {}
    // Each byte shifts the value up by eight bits: 01 2C reads as 1 * 256 + 44 = 300. A failed
    // read consumes nothing but blocks all later ones, so a caller may do several reads and check
    // them together.
    std::optional<std::size_t> Number(std::size_t bytes) {
        if (!ok_ || data_.size() < bytes) {
            ok_ = false;
            return std::nullopt;
        }
        std::size_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            value = (value << 8) | static_cast<unsigned char>(data_[i]);
        }
        data_.remove_prefix(bytes);
        return value;
    }
    // The result is a view into the message, not a copy, and is good only as long as the message's
    // own storage.
    std::optional<std::string_view> Bytes(std::size_t count) {
        if (!ok_ || data_.size() < count) {
            ok_ = false;
            return std::nullopt;
        }
        const std::string_view out = data_.substr(0, count);
        data_.remove_prefix(count);
        return out;
    }
    // A field led by its length in `lengthBytes` bytes.
    std::optional<std::string_view> Vector(std::size_t lengthBytes) {
        const auto length = Number(lengthBytes);
        return length ? Bytes(*length) : std::nullopt;
    }
    // Looks only at the bytes left, not at whether a read failed. A loop on Empty must therefore
    // leave at the first failed read, or it would never end.
    bool Empty() const { return data_.empty(); }

  private:
    std::string_view data_;
    bool ok_ = true;
};

struct Hello {
    std::string clientRandom;
    bool renegotiationInfo = false;  // the client asked for the (empty) extension back
};

std::optional<Hello> ParseClientHello(std::string_view body) {
    Reader reader(body);
    const auto version = reader.Number(2);
    const auto random = reader.Bytes(RandomSize);
    const auto session = reader.Vector(1);
    const auto suites = reader.Vector(2);
    const auto compressions = reader.Vector(1);
    // The five reads are checked here at once, before any is dereferenced. The null compression
    // method must be on offer because ServerHello always answers with it.
    if (!version || *version < 0x0303 || !random || !session || !suites || !compressions ||
        compressions->find('\0') == std::string_view::npos) {
        return std::nullopt;
    }
    Hello hello{std::string(*random)};
    bool offered = false;
    Reader suiteReader(*suites);
    // Suites are two bytes each, and an odd byte left over fails the whole hello. The list 00 9C
    // 00 FF sets both `offered` and renegotiationInfo.
    while (!suiteReader.Empty()) {
        const auto suite = suiteReader.Number(2);
        if (!suite) {
            return std::nullopt;
        }
        offered = offered || *suite == RsaAes128GcmSha256;
        hello.renegotiationInfo = hello.renegotiationInfo || *suite == EmptyRenegotiationInfoScsv;
    }
    if (!offered) {
        return std::nullopt;
    }
    // A ClientHello may end after the compression methods, so a missing extension block is not an
    // error.
    if (!reader.Empty()) {
        const auto extensions = reader.Vector(2);
        if (!extensions) {
            return std::nullopt;
        }
        Reader extensionReader(*extensions);
        while (!extensionReader.Empty()) {
            const auto type = extensionReader.Number(2);
            // Vector steps over the extension's body; only its type matters here.
            if (!type || !extensionReader.Vector(2)) {
                return std::nullopt;
            }
            hello.renegotiationInfo = hello.renegotiationInfo || *type == RenegotiationInfo;
        }
    }
    return hello;
}

// One type byte and a three-byte length go before the body, so an empty ServerHelloDone is 0E 00
// 00 00.
std::string HandshakeMessage(HandshakeType type, std::string_view body) {
    return static_cast<char>(type) + Big(body.size(), 3) + std::string(body);
}

// Whether the test's settings trust the process's trusted certificate.
bool TrustedByTheTest(const TestCertificates& certificates) {
    const platform::HttpSettings* settings = platform::InstalledHttpSettings();
    // The PEM text must appear in the settings exactly as TrustedPem gives it. With no settings
    // installed the answer is false, and Negotiate shows the untrusted certificate.
    return settings != nullptr &&
           settings->trustedCertificatesPem.find(certificates.TrustedPem()) != std::string::npos;
}

}  // namespace

// One connection's state, from Accept to TlsFree. Bytes move from `received` through ReadRecord to
// `handshake` or `plaintext`, each of which keeps what its reader has not used yet. Deleting the
// session does not close the socket.
struct TlsSession {
    explicit TlsSession(Socket s) : socket(s) {}

    Socket socket;
    std::string received;   // bytes read off the socket, not yet a whole record
    std::string plaintext;  // application data opened, not yet read
    std::string handshake;  // handshake bytes not yet a whole message
    // The handshake messages of both sides in order, with their four-byte headers but without
    // record headers. Both Finished values depend on its hash, so a message added late or twice
    // breaks the handshake.
    std::string transcript;
    // Null until the peer's ChangeCipher record has arrived; until then records are taken as they
    // are. `writing` does the same for the other direction.
    std::unique_ptr<RecordCipher> reading;
    std::unique_ptr<RecordCipher> writing;
    // Counts only records that went through the cipher, so the first protected record is number 0,
    // as TLS requires after a cipher change.
    std::uint64_t readSequence = 0;
    std::uint64_t writeSequence = 0;
    bool closed = false;  // the peer's close_notify arrived

    // The next record's type and content (opened once the peer's cipher is on).
    bool ReadRecord(std::uint8_t* type, std::string* content) {
        while (true) {
            // The header is five bytes: type, two of version, two of length. With a length of 40
            // the record is whole once 45 bytes are there.
            if (received.size() >= 5) {
                const std::size_t length = (static_cast<unsigned char>(received[3]) << 8) |
                                           static_cast<unsigned char>(received[4]);
                if (length > MaxSealedFragment) {
                    return false;
                }
                if (received.size() >= 5 + length) {
                    *type = static_cast<std::uint8_t>(received[0]);
                    // A view into `received`, so the content must be opened or copied out before
                    // the erase below.
                    const std::string_view fragment = std::string_view(received).substr(5, length);
                    bool ok = true;
                    if (reading) {
                        ok = reading->Open(readSequence++, *type, fragment, content);
                    } else {
                        content->assign(fragment);
                    }
                    received.erase(0, 5 + length);
                    return ok;
                }
            }
            // One receive may bring part of a record or several. The loop goes on until one is
            // whole, and bytes past it stay in `received` for the next call.
            char buffer[MaxSealedFragment];
            const long n = Receive(socket, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        }
    }

    bool WriteRecord(std::uint8_t type, std::string_view content) {
        std::string fragment(content);
        if (writing) {
            fragment = writing->Seal(writeSequence++, type, content);
            // A sealed fragment holds a nonce and a tag even for empty content, so an empty result
            // can only mean that sealing failed.
            if (fragment.empty()) {
                return false;
            }
        }
        std::string record =
            static_cast<char>(type) + std::string("\x03\x03") + Big(fragment.size(), 2) + fragment;
        std::string_view rest = record;
        // SendSome may take fewer bytes than it is given, so the rest is offered again until the
        // whole record is out.
        while (!rest.empty()) {
            const long n = SendSome(socket, rest.data(), rest.size());
            if (n <= 0) {
                return false;
            }
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // The next handshake message, which joins the transcript.
    bool ReadHandshake(HandshakeType expected, std::string* body) {
        while (true) {
            // The header is the type and a three-byte length: 01 00 00 C8 announces 200 bytes, so
            // 204 must be there. Messages need not match records: one may span several, and one
            // record may carry several.
            if (handshake.size() >= 4) {
                const std::size_t length = (static_cast<unsigned char>(handshake[1]) << 16) |
                                           (static_cast<unsigned char>(handshake[2]) << 8) |
                                           static_cast<unsigned char>(handshake[3]);
                if (length > MaxHandshakeMessage) {
                    return false;
                }
                if (handshake.size() >= 4 + length) {
                    if (static_cast<std::uint8_t>(handshake[0]) != expected) {
                        return false;
                    }
                    body->assign(handshake, 4, length);
                    // The header is part of what both sides hash. This must come before the erase,
                    // which removes the bytes.
                    transcript.append(handshake, 0, 4 + length);
                    handshake.erase(0, 4 + length);
                    return true;
                }
            }
            std::uint8_t type = 0;
            std::string content;
            // Any other record type ends the handshake, among them an alert from a client that
            // gives up.
            if (!ReadRecord(&type, &content) || type != Handshake) {
                return false;
            }
            handshake += content;
        }
    }

    // Runs the full handshake with RSA key exchange: hello, certificate, the client's encrypted
    // premaster, then ChangeCipher and Finished from each side, the client's first. Any false
    // leaves the session unusable, and Accept drops it.
    bool Negotiate(const TestCertificates& certificates) {
        std::string body;
        if (!ReadHandshake(ClientHello, &body)) {
            return false;
        }
        const std::optional<Hello> hello = ParseClientHello(body);
        if (!hello) {
            return false;
        }
        const std::string serverRandom = tls::RandomBytes(RandomSize);
        // The extension goes back only to a client that signalled it, as FF 01 00 01 00: type, a
        // length of one, and an empty inner field.
        const std::string extensions =
            hello->renegotiationInfo ? Big(RenegotiationInfo, 2) + Big(1, 2) + '\0' : "";
        // The first zero byte is an empty session id, so nothing can be resumed; the second, after
        // the suite, is null compression.
        const std::string serverHello = "\x03\x03" + serverRandom + '\0' +
                                        Big(RsaAes128GcmSha256, 2) + '\0' +
                                        Big(extensions.size(), 2) + extensions;
        // Decided for each connection, so a test can change its settings between two requests to
        // the same server.
        const std::string_view der = TrustedByTheTest(certificates) ? certificates.TrustedDer()
                                                                    : certificates.UntrustedDer();
        // The list's length counts the certificate's own three-byte length too: a certificate of
        // 800 bytes gives 803, then 800.
        const std::string chain = Big(der.size() + 3, 3) + Big(der.size(), 3) + std::string(der);
        const std::string flight = HandshakeMessage(ServerHello, serverHello) +
                                   HandshakeMessage(Certificate, chain) +
                                   HandshakeMessage(ServerHelloDone, "");
        transcript += flight;
        if (!WriteRecord(Handshake, flight)) {
            return false;
        }

        std::string exchange;
        std::string premaster;
        if (!ReadHandshake(ClientKeyExchange, &exchange)) {
            return false;
        }
        Reader exchangeReader(exchange);
        const auto encrypted = exchangeReader.Vector(2);
        if (!encrypted || !certificates.DecryptPremaster(*encrypted, &premaster)) {
            return false;
        }
        // The order of the randoms matters: client first for the master secret, server first for
        // the key expansion below. Swapping either gives keys the client does not have.
        const std::string master =
            tls::Prf(premaster, "master secret", hello->clientRandom + serverRandom, 48);
        // The 40 bytes are, in order, the client's key (0 to 15), the server's key (16 to 31), the
        // client's salt (32 to 35) and the server's salt (36 to 39).
        const std::string keys =
            tls::Prf(master, "key expansion", serverRandom + hello->clientRandom, 40);
        if (master.empty() || keys.empty()) {
            return false;
        }

        std::uint8_t type = 0;
        std::string content;
        // Read as a bare record because ChangeCipher is not a handshake message and must stay out
        // of the transcript.
        if (!ReadRecord(&type, &content) || type != ChangeCipher || content != "\x01") {
            return false;
        }
        // Must be in place before the next read, since the client's Finished is the first record
        // it protects.
        reading = std::make_unique<RecordCipher>(std::string_view(keys).substr(0, 16),
                                                 std::string_view(keys).substr(32, 4));
        if (!reading->Valid()) {
            return false;
        }
        // Computed before Finished is read, because ReadHandshake adds that message to the
        // transcript and the client's value does not cover itself.
        const std::string expected =
            tls::Prf(master, "client finished", tls::Sha256(transcript), 12);
        std::string finished;
        if (!ReadHandshake(Finished, &finished) || finished != expected) {
            return false;
        }

        // The transcript now includes the client's Finished, which the server's value has to
        // cover.
        const std::string ours = tls::Prf(master, "server finished", tls::Sha256(transcript), 12);
        // Sent while `writing` is still null, so it goes out in the clear; our Finished is then
        // the first sealed record.
        if (!WriteRecord(ChangeCipher, "\x01")) {
            return false;
        }
        writing = std::make_unique<RecordCipher>(std::string_view(keys).substr(16, 16),
                                                 std::string_view(keys).substr(36, 4));
        return writing->Valid() && WriteRecord(Handshake, HandshakeMessage(Finished, ours));
    }

    // Opens records until application data arrives: false at a close, an alert
    // or anything else.
    bool ReadApplicationData() {
        // Data opened earlier is served without touching the socket, and records with empty
        // content are passed over.
        while (plaintext.empty()) {
            std::uint8_t type = 0;
            std::string content;
            if (!ReadRecord(&type, &content)) {
                return false;
            }
            if (type == Alert) {
                // Remembered so that TlsRead can report an orderly close as 0 and everything else
                // as -1.
                closed = content.size() == 2 && content[1] == '\0';  // close_notify
                return false;
            }
            if (type != ApplicationData) {
                return false;
            }
            plaintext += content;
        }
        return true;
    }
};

namespace {

// Keeps a reference, so the certificates must outlive the server.
class WindowsTlsServer : public TlsServer {
  public:
    explicit WindowsTlsServer(const TestCertificates& certificates) : certificates_(certificates) {}

    TlsSession* Accept(Socket socket) override {
        auto session = std::make_unique<TlsSession>(socket);
        // A client that refuses the certificate does so once the handshake is
        // done (WinHTTP and WinINet verify it themselves) and then closes
        // without a request: the handshake counts only once data arrives.
        if (!session->Negotiate(certificates_) || !session->ReadApplicationData()) {
            return nullptr;
        }
        // The caller now owns the session and gives it back through TlsFree. The data that proved
        // the handshake waits in `plaintext` for the first TlsRead.
        return session.release();
    }

  private:
    const TestCertificates& certificates_;
};

}  // namespace

bool TlsServer::Available() {
    const TestCertificates* certificates = TestCertificates::Get();
    return certificates != nullptr && certificates->TrustedBySystem();
}

std::unique_ptr<TlsServer> TlsServer::Make(std::string* certificatePem) {
    const TestCertificates* certificates = TestCertificates::Get();
    if (certificates == nullptr) {
        return nullptr;
    }
    *certificatePem = certificates->TrustedPem();
    return std::make_unique<WindowsTlsServer>(*certificates);
}

// Hands out opened data in pieces: with 500 bytes waiting and a `size` of 200, three calls give
// 200, 200 and 100 before another record is read.
long TlsRead(TlsSession* session, char* buffer, std::size_t size) {
    if (!session->ReadApplicationData()) {
        return session->closed ? 0 : -1;
    }
    const std::size_t n = std::min(size, session->plaintext.size());
    session->plaintext.copy(buffer, n);
    session->plaintext.erase(0, n);
    return static_cast<long>(n);
}

long TlsWrite(TlsSession* session, const char* data, std::size_t size) {
    // One call sends at most one record: of 20000 bytes it takes 16384 and returns that count, and
    // the caller sends the rest.
    const std::size_t n = std::min(size, MaxFragment);
    return session->WriteRecord(ApplicationData, std::string_view(data, n)) ? static_cast<long>(n)
                                                                            : -1;
}

void TlsFree(TlsSession* session) {
    delete session;
}

}  // namespace tavelloq::test_support::net
