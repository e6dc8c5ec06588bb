#pragma once

#include <cstddef>
#include <string>
#include <vector>

typedef struct ssl_st SSL;
typedef struct bio_st BIO;

// What the server's certificate showed when it was checked against the trusted authorities and the host.
struct CertificateCheck
{
    bool trusted = false;
    std::vector<std::string> problems;   // one sentence per fault found, for the player
    std::string fingerprint;             // SHA-256 of the certificate, "AB:CD:...", upper case
    std::string subject;
    std::string issuer;
    std::string validUntil;
};

// One TLS client connection, driven entirely through memory: it never touches a socket and never waits.
// The owner moves bytes: what the socket read goes into Receive, what TakeCiphertext returns goes to the
// socket. Plain text to send may be queued before the handshake is done; it leaves once it is.
//
// Certificates are checked, not enforced: the handshake completes whatever the certificate, and the
// owner decides from Check() whether to go on (so that the player can be asked).
class TlsEngine
{
public:
    enum class State { Handshaking, Open, Closed, Failed };

    // host is what the player typed: a name (sent as SNI and matched against the certificate) or an IP
    // address (matched against the certificate's IP entries).
    explicit TlsEngine(const std::string& host);
    ~TlsEngine();
    TlsEngine(const TlsEngine&) = delete;
    TlsEngine& operator=(const TlsEngine&) = delete;

    // Authorities trusted besides the system's, for every engine made afterwards (a PEM file). False,
    // with the reason in *error, when the file holds no usable certificate.
    static bool TrustAuthorityFile(const std::string& path, std::string* error);
    static void ForgetAuthorityFiles();

    // Ciphertext read from the socket.
    void Receive(const void* bytes, std::size_t count);
    // Appends the plain text decrypted so far to out; returns whether anything was appended.
    bool ReadPlain(std::string& out);
    // Plain text to send; queued until the handshake is done.
    void Send(const void* bytes, std::size_t count);
    // Starts a clean close (close_notify); the alert then waits in TakeCiphertext.
    void Close();
    // Appends the ciphertext waiting for the socket to out; returns whether anything was appended.
    bool TakeCiphertext(std::string& out);
    bool HasCiphertext() const;

    State GetState() const { return m_state; }
    bool IsOpen() const { return m_state == State::Open; }
    // Why the connection failed, for the player; empty unless Failed.
    const std::string& Error() const { return m_error; }
    // True when the failure came from bytes that were not TLS at all (a plain server answered).
    bool PeerSpokePlainText() const { return m_peerSpokePlainText; }
    // Valid once the handshake is done.
    const CertificateCheck& Check() const { return m_check; }
    // The protocol and cipher in use, e.g. "TLSv1.3, TLS_AES_256_GCM_SHA384".
    std::string Description() const;

private:
    void Advance();
    void Fail(const std::string& why);
    void FlushQueued();
    void CheckCertificate();
    // Classifies an SSL call's result: false when the connection cannot go on.
    bool Healthy(int result);

    std::string m_host;
    SSL* m_ssl = nullptr;
    BIO* m_in = nullptr;    // ciphertext from the server, owned by m_ssl
    BIO* m_out = nullptr;   // ciphertext for the server, owned by m_ssl
    State m_state = State::Handshaking;
    std::string m_queued;   // plain text sent before the handshake finished
    std::string m_error;
    bool m_receivedAny = false;
    unsigned char m_firstByte = 0;
    bool m_peerSpokePlainText = false;
    std::vector<int> m_verifyErrors;
    CertificateCheck m_check;

    friend int CollectVerifyError(int ok, struct x509_store_ctx_st* store);
};

// Whether the first bytes of a plain connection look like a TLS record (a server that expected TLS).
bool LooksLikeTls(const unsigned char* bytes, std::size_t count);
