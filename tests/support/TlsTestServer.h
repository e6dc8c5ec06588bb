#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace testsupport {

// Certificates made by a test, in a folder of its own: a test authority and server certificates signed by
// it or by themselves, for any names and any validity.
class TestCertificates
{
public:
    struct Pair
    {
        std::string certificate;   // PEM files
        std::string key;
    };

    // Makes the test authority in folder (which must exist).
    explicit TestCertificates(std::string folder);
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // The test authority's certificate, to be trusted by the client.
    const std::string& AuthorityFile() const { return m_authority.certificate; }

    // A server certificate for names ("DNS:localhost", "IP:127.0.0.1", ...), valid from validFromDays to
    // validToDays counted from now (negative: in the past), signed by the authority or by itself.
    Pair Server(const std::string& fileStem, const std::string& names, bool selfSigned = false,
                int validFromDays = -1, int validToDays = 30);
    // A server certificate signed by the authority that names its host in bytes as they are (line ends, a NUL,
    // any byte), as a hostile server could: commonName in the subject, each of dnsNames as a DNS name.
    Pair ServerNamedRaw(const std::string& fileStem, const std::string& commonName,
                        const std::vector<std::string>& dnsNames);

private:
    // Signs the certificate (by itself or by the authority), writes it with its key and frees both.
    Pair Finish(const std::string& fileStem, X509* certificate, EVP_PKEY* key, bool selfSigned);

    std::string m_folder;
    Pair m_authority;
    EVP_PKEY* m_authorityKey = nullptr;
    X509* m_authorityCertificate = nullptr;
    long m_serial = 1;
};

// A TLS game server on 127.0.0.1 in front of a plain one: it takes TLS connections and relays the plain
// text both ways to backendPort (a ScriptedServer that plays the exact bytes), one connection at a time,
// on its own thread. Each piece the backend writes leaves as TLS records of at most recordSize bytes.
class TlsFront
{
public:
    enum class Mode
    {
        Relay,            // a working TLS server
        StallInHandshake  // reads the client's hello and never answers
    };

    TlsFront(const TestCertificates::Pair& identity, int backendPort, Mode mode = Mode::Relay,
             std::size_t recordSize = 16384);
    // Shows the certificates in turn, one per connection (the same server with a new certificate).
    TlsFront(std::vector<TestCertificates::Pair> identities, int backendPort);
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    int Port() const { return m_port; }
    int Accepted() const { return m_accepted; }
    // Why the last connection's handshake or relay failed, as OpenSSL said it; empty when none did.
    std::string LastError() const;

private:
    void Listen();
    void Run();
    void Serve(int client);

    std::vector<TestCertificates::Pair> m_identities;
    int m_backendPort;
    Mode m_mode;
    std::size_t m_recordSize;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;   // guards m_lastError
    std::string m_lastError;
    std::thread m_thread;
};

} // namespace testsupport
