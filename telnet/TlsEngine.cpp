/*
 * Runs the client side of TLS without touching a socket. The caller hands in received bytes with
 * Receive and takes the bytes to send with TakeCiphertext; OpenSSL sees only two memory buffers
 * between them. The constructor starts the handshake, Receive carries it on, and its end checks
 * the certificate and sends what Send had queued. From then on ReadPlain decrypts what Receive
 * stored. Certificate problems are collected for display and do not stop the handshake. Engines
 * share one OpenSSL context, dropped when the list of authority files changes so that the next
 * engine builds a new one.
 */
#include "telnet/TlsEngine.h"

#include "text/PrintableText.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <algorithm>
#include <memory>

namespace {

// Plain text taken per SSL_read: one full TLS record.
constexpr std::size_t kReadPiece = 16384;

std::vector<std::string>& AuthorityFiles()
{
    static std::vector<std::string> files;
    return files;
}

struct ContextDeleter
{
    // Drops one reference: an SSL made from the context holds its own, so engines still running
    // keep the old context alive.
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using ContextPtr = std::unique_ptr<SSL_CTX, ContextDeleter>;

// Made once and shared by every engine: loading the system's authorities takes a while. Made again
// when the list of extra authority files changes.
ContextPtr& SharedContextSlot()
{
    static ContextPtr context;
    return context;
}

std::string LastOpenSslError()
{
    // Takes the newest error and empties the queue, so that it cannot be blamed on a later call.
    // The result is empty when OpenSSL recorded nothing, which Healthy turns into a message
    // without a reason.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) return std::string();
    const char* reason = ERR_reason_error_string(code);
    return reason ? reason : "error " + std::to_string(code);
}

std::string NameOf(X509_NAME* name)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // Without the ESC_MSB flag, UTF-8 letters stay as they are and are not written as \C3\A9.
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(std::max(0L, length)));
    BIO_free(bio);
    return PrintableText(text);
}

// The certificate's first common name, whole (a NUL in it included), in UTF-8.
std::string CommonNameOf(X509* certificate)
{
    X509_NAME* subject = X509_get_subject_name(certificate);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0) return std::string();
    unsigned char* utf8 = nullptr;
    // The conversion allocates its result, which is freed below; on a negative length there is
    // nothing to free.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0) return std::string();
    std::string name(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return name;
}

std::string TimeOf(const ASN1_TIME* time)
{
    BIO* bio = BIO_new(BIO_s_mem());
    ASN1_TIME_print(bio, time);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(std::max(0L, length)));
    BIO_free(bio);
    return text;
}

// The DNS names and IP addresses the certificate was issued for.
std::string NamesOf(X509* certificate)
{
    std::string names;
    auto* entries = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    // The list is null when the certificate has no such extension; the loop is then skipped, and
    // GENERAL_NAMES_free accepts null.
    for (int i = 0; entries && i < sk_GENERAL_NAME_num(entries); ++i) {
        const GENERAL_NAME* entry = sk_GENERAL_NAME_value(entries, i);
        std::string name;
        if (entry->type == GEN_DNS) {
            const ASN1_STRING* text = entry->d.dNSName;
            name.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                        static_cast<std::size_t>(ASN1_STRING_length(text)));
        } else if (entry->type == GEN_IPADD && ASN1_STRING_length(entry->d.iPAddress) == 4) {
            char buffer[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, ASN1_STRING_get0_data(entry->d.iPAddress), buffer, sizeof buffer);
            name = buffer;
        }
        if (name.empty()) continue;
        if (!names.empty()) names += ", ";
        names += PrintableText(name);
    }
    GENERAL_NAMES_free(entries);
    // Old certificates name their host only in the subject's common name.
    if (names.empty()) names = PrintableText(CommonNameOf(certificate));
    return names;
}

// A host name that the certificate can be checked against: a control character (a NUL above all, which
// OpenSSL refuses, leaving no name to check) has no place in one.
bool IsCheckableHost(const std::string& host)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // count as a control character.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    return !host.empty() && std::none_of(host.begin(), host.end(), control);
}

bool IsIpAddress(const std::string& host)
{
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// Turns an OpenSSL verify code into a sentence for the player. Several codes share one sentence,
// so CheckCertificate removes repeats by text.
std::string Problem(int error, X509* certificate, const std::string& host)
{
    switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return "The certificate is self-signed: no authority this computer trusts vouches for it.";
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return "The certificate was issued by an authority this computer does not trust.";
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "The certificate expired on " + TimeOf(X509_get0_notAfter(certificate)) + ".";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "The certificate is not valid before " + TimeOf(X509_get0_notBefore(certificate)) + ".";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: {
        const std::string names = NamesOf(certificate);
        return "The certificate is for " + (names.empty() ? std::string("another host") : names) + ", not for " +
               host + ".";
    }
    default:
        return std::string("The certificate could not be verified: ") + X509_verify_cert_error_string(error) + ".";
    }
}

} // namespace

int CollectVerifyError(int ok, X509_STORE_CTX* store)
{
    if (!ok) {
        // OpenSSL calls this while it verifies the certificate chain. The engine is found through
        // the SSL's app data, so the constructor must set that before the handshake starts. One
        // code may come for several certificates in the chain and is kept once.
        auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto* engine = static_cast<TlsEngine*>(SSL_get_app_data(ssl));
        const int error = X509_STORE_CTX_get_error(store);
        auto& errors = engine->m_verifyErrors;
        if (std::find(errors.begin(), errors.end(), error) == errors.end()) errors.push_back(error);
    }
    // The handshake goes on whatever was found: the player decides what to do with the result.
    return 1;
}

namespace {

SSL_CTX* SharedContext()
{
    ContextPtr& slot = SharedContextSlot();
    if (slot) return slot.get();
    ContextPtr context(SSL_CTX_new(TLS_client_method()));
    if (!context) return nullptr;
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(context.get());
    for (const std::string& file : AuthorityFiles()) SSL_CTX_load_verify_locations(context.get(), file.c_str(), nullptr);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, CollectVerifyError);
    ERR_clear_error();
    slot = std::move(context);
    return slot.get();
}

} // namespace

bool TlsEngine::TrustAuthorityFile(const std::string& path, std::string* error)
{
    // The file is tried on a throwaway context, so one that does not load never gets into the
    // list.
    ContextPtr probe(SSL_CTX_new(TLS_client_method()));
    if (!probe || SSL_CTX_load_verify_locations(probe.get(), path.c_str(), nullptr) != 1) {
        if (error) *error = "cannot use " + path + " as trusted authorities: " + LastOpenSslError();
        ERR_clear_error();
        return false;
    }
    AuthorityFiles().push_back(path);
    // The next engine builds a new context that includes the file.
    SharedContextSlot().reset();
    return true;
}

void TlsEngine::ForgetAuthorityFiles()
{
    AuthorityFiles().clear();
    SharedContextSlot().reset();
}

TlsEngine::TlsEngine(const std::string& host) : m_host(host)
{
    ERR_clear_error();
    SSL_CTX* context = SharedContext();
    m_ssl = context ? SSL_new(context) : nullptr;
    if (!m_ssl) {
        Fail("The secure connection could not be prepared: " + LastOpenSslError());
        return;
    }
    SSL_set_app_data(m_ssl, this);
    m_in = BIO_new(BIO_s_mem());
    m_out = BIO_new(BIO_s_mem());
    // An empty input BIO means "more to come", not "end of stream".
    BIO_set_mem_eof_return(m_in, -1);
    // From here the SSL owns both BIOs, and SSL_free in the destructor frees them with it.
    SSL_set_bio(m_ssl, m_in, m_out);
    SSL_set_connect_state(m_ssl);

    // Without a name or address to check, any certificate an authority signed would pass for this host.
    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    // A wildcard must then stand for a whole label: "*" is accepted there, "gam*" is not.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    bool checkable = IsCheckableHost(host);
    // An address is matched against the certificate's IP entries and is not sent as the server
    // name, an extension that carries only host names.
    if (checkable && IsIpAddress(host)) {
        checkable = X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
    } else if (checkable) {
        checkable = X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1 &&
                    SSL_set_tlsext_host_name(m_ssl, host.c_str()) == 1;
    }
    if (!checkable) {
        Fail("The host name \"" + PrintableText(host) + "\" cannot be checked against a certificate" +
             (IsCheckableHost(host) ? "." : ": a host name holds no control characters."));
        return;
    }
    Advance();   // the client speaks first
}

TlsEngine::~TlsEngine()
{
    SSL_free(m_ssl);
}

void TlsEngine::Receive(const void* bytes, std::size_t count)
{
    if (!m_ssl || count == 0) return;
    if (!m_receivedAny) {
        m_receivedAny = true;
        // Kept from the first bytes only: Healthy uses it to tell a server that does not speak
        // TLS.
        m_firstByte = *static_cast<const unsigned char*>(bytes);
    }
    BIO_write(m_in, bytes, static_cast<int>(count));
    if (m_state == State::Handshaking) Advance();
}

void TlsEngine::Advance()
{
    ERR_clear_error();
    // Goes on from where the last call stopped; while more is needed from the server it ends with
    // WANT_READ, which Healthy takes as normal.
    const int result = SSL_do_handshake(m_ssl);
    if (result == 1) {
        // The state has to be Open before FlushQueued, or Send would put the bytes back in the
        // queue.
        m_state = State::Open;
        CheckCertificate();
        FlushQueued();
        return;
    }
    Healthy(result);
}

bool TlsEngine::Healthy(int result)
{
    // SSL_get_error also looks at the thread's error queue, hence the ERR_clear_error before every
    // SSL call whose result comes here.
    const int error = SSL_get_error(m_ssl, result);
    switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return true;
    case SSL_ERROR_ZERO_RETURN:
        m_state = State::Closed;
        return false;
    default: {
        // A first byte that is no TLS record type: a plain server greeted us with its text.
        const bool plain = m_receivedAny && (m_firstByte < 20 || m_firstByte > 23);
        // A greeting that starts with W, byte 87, lies outside 20 to 23. Once the handshake is
        // done the first byte explains no failure, so the test counts only while handshaking.
        if (plain && m_state == State::Handshaking) {
            m_peerSpokePlainText = true;
            Fail("The server answered without TLS: this port seems to be for plain connections.");
        } else {
            const std::string reason = LastOpenSslError();
            Fail(std::string(m_state == State::Handshaking ? "The secure handshake failed"
                                                           : "The secure connection broke") +
                 (reason.empty() ? "." : ": " + reason + "."));
        }
        return false;
    }
    }
}

// Final: no method leads out of Failed, and bytes still queued are dropped.
void TlsEngine::Fail(const std::string& why)
{
    m_state = State::Failed;
    m_error = why;
    m_queued.clear();
    ERR_clear_error();
}

bool TlsEngine::ReadPlain(std::string& out)
{
    if (!m_ssl || (m_state != State::Open && m_state != State::Closed)) return false;
    const std::size_t before = out.size();
    for (;;) {
        const std::size_t at = out.size();
        // Room for a full record is added, then cut to what came, so text already in the buffer
        // stays and a failed read adds nothing.
        out.resize(at + kReadPiece);
        std::size_t got = 0;
        ERR_clear_error();
        const int result = SSL_read_ex(m_ssl, &out[at], kReadPiece, &got);
        out.resize(at + got);
        // The loop ends when a read fails: for lack of data Healthy changes nothing, after the
        // server's close it sets Closed. Text read before that still counts in the result.
        if (result != 1) {
            Healthy(result);
            break;
        }
    }
    return out.size() > before;
}

void TlsEngine::Send(const void* bytes, std::size_t count)
{
    if (count == 0) return;
    if (m_state == State::Handshaking) {
        m_queued.append(static_cast<const char*>(bytes), count);
        return;
    }
    if (m_state != State::Open) return;
    std::size_t written = 0;
    ERR_clear_error();
    // A memory BIO takes everything: a write is never partial.
    const int result = SSL_write_ex(m_ssl, bytes, count, &written);
    if (result != 1) Healthy(result);
}

void TlsEngine::FlushQueued()
{
    if (m_queued.empty()) return;
    std::string queued;
    // Swapped out first, so that the bytes given to Send are not in m_queued, which a failure
    // clears.
    queued.swap(m_queued);
    Send(queued.data(), queued.size());
}

void TlsEngine::Close()
{
    if (m_state == State::Open) {
        ERR_clear_error();
        // Only writes the closing alert into the outgoing buffer: the caller still has to take and
        // send it.
        SSL_shutdown(m_ssl);
        ERR_clear_error();
    }
    if (m_state != State::Failed) m_state = State::Closed;
}

bool TlsEngine::HasCiphertext() const
{
    return m_out && BIO_ctrl_pending(m_out) > 0;
}

bool TlsEngine::TakeCiphertext(std::string& out)
{
    const std::size_t pending = m_out ? BIO_ctrl_pending(m_out) : 0;
    if (pending == 0) return false;
    const std::size_t at = out.size();
    out.resize(at + pending);
    const int got = BIO_read(m_out, &out[at], static_cast<int>(pending));
    out.resize(at + static_cast<std::size_t>(std::max(0, got)));
    return got > 0;
}

void TlsEngine::CheckCertificate()
{
    m_check = CertificateCheck();
    // Borrowed from the SSL, so it is not freed here.
    X509* certificate = SSL_get0_peer_certificate(m_ssl);
    if (!certificate) {
        m_check.problems.push_back("The server showed no certificate.");
        return;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(certificate, EVP_sha256(), digest, &length);
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits a byte with colons between: the 32 bytes of SHA-256 give 95 characters.
        if (i) m_check.fingerprint += ':';
        m_check.fingerprint += hex[digest[i] >> 4];
        m_check.fingerprint += hex[digest[i] & 15];
    }
    m_check.subject = NameOf(X509_get_subject_name(certificate));
    m_check.issuer = NameOf(X509_get_issuer_name(certificate));
    m_check.validUntil = TimeOf(X509_get0_notAfter(certificate));
    for (int error : m_verifyErrors) {
        const std::string problem = Problem(error, certificate, m_host);
        // The codes for a missing local issuer and an unverifiable first certificate often come
        // together and have the same sentence; it is shown once.
        if (std::find(m_check.problems.begin(), m_check.problems.end(), problem) == m_check.problems.end())
            m_check.problems.push_back(problem);
    }
    // Catches a bad result for which the callback recorded nothing, so that trusted is not set for
    // it.
    if (SSL_get_verify_result(m_ssl) != X509_V_OK && m_check.problems.empty())
        m_check.problems.push_back(Problem(static_cast<int>(SSL_get_verify_result(m_ssl)), certificate, m_host));
    m_check.trusted = m_check.problems.empty();
}

std::string TlsEngine::Description() const
{
    if (!m_ssl || m_state != State::Open) return std::string();
    return std::string(SSL_get_version(m_ssl)) + ", " + SSL_get_cipher_name(m_ssl);
}

// Fewer than three bytes give false, so ask again when more have come. 22 3 1 passes; a greeting
// such as "Wel", 87 101 108, does not.
bool LooksLikeTls(const unsigned char* bytes, std::size_t count)
{
    // A record header: handshake (22) or alert (21), then major version 3 and a minor from 0 (SSL 3) to 4.
    return count >= 3 && (bytes[0] == 22 || bytes[0] == 21) && bytes[1] == 3 && bytes[2] <= 4;
}
