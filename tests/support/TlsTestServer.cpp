/*
 * Makes certificates with OpenSSL and runs a TLS relay that shows them. TestCertificates creates
 * its authority once; Server and ServerNamedRaw then build a certificate each and pass it to
 * Finish, which signs, writes and frees it. TlsFront opens a loopback port and starts a thread in
 * Run, which accepts one client at a time and hands it to Serve for the handshake and the copying
 * both ways. Each poll lasts at most kSliceMs, so that the thread soon notices m_stop, which the
 * destructor sets before it joins.
 */
#include "tests/support/TlsTestServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr int kSliceMs = 20;
constexpr long kDay = 24 * 60 * 60;

void Check(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

// The context lets OpenSSL work out values such as "hash" and "keyid" from the two certificates,
// so the subject's public key, and for "keyid" the issuer's key identifier, must be set before.
// X509_add_ext stores a copy, hence the free at the end.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509* NewCertificate(EVP_PKEY* key, const std::string& commonName, long serial, int fromDays, int toDays)
{
    X509* certificate = X509_new();
    // The version field counts from zero: 2 means X.509 v3, which extensions need.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Offsets are in seconds from now: fromDays -1 gives -86400, a start one day ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate), fromDays * kDay);
    X509_gmtime_adj(X509_getm_notAfter(certificate), toDays * kDay);
    X509_set_pubkey(certificate, key);
    // The length is passed instead of -1, so a name that holds a NUL byte goes in whole.
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.data()),
                               static_cast<int>(commonName.size()), -1, 0);
    return certificate;
}

void WritePair(X509* certificate, EVP_PKEY* key, const TestCertificates::Pair& files)
{
    FILE* out = std::fopen(files.certificate.c_str(), "w");
    Check(out && PEM_write_X509(out, certificate), "write certificate");
    std::fclose(out);
    out = std::fopen(files.key.c_str(), "w");
    // With no cipher given the key is written unencrypted, so Serve can load it without a
    // passphrase.
    Check(out && PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr), "write key");
    std::fclose(out);
}

// Runs a non-blocking SSL call until it is done, waiting in short slices; false when it failed or stop
// was asked for.
bool Drive(SSL* ssl, int fd, const std::atomic<bool>& stop, const std::function<int()>& call)
{
    // The same call is repeated with unchanged arguments until OpenSSL reports success, which is
    // how an unfinished handshake or write has to be continued.
    while (!stop) {
        const int result = call();
        if (result > 0) return true;
        const int error = SSL_get_error(ssl, result);
        // OpenSSL says which direction it waits for; it need not match the call, since a handshake
        // both reads and writes.
        short events = 0;
        if (error == SSL_ERROR_WANT_READ) events = POLLIN;
        else if (error == SSL_ERROR_WANT_WRITE) events = POLLOUT;
        else return false;
        pollfd p{fd, events, 0};
        ::poll(&p, 1, kSliceMs);
    }
    return false;
}

bool SendAll(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop)
{
    while (size > 0 && !stop) {
        // A non-blocking send may take only a part: of 1000 bytes with 600 taken, the last 400 go
        // in the next round. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE
        // that would end the test program.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, kSliceMs);
            continue;
        }
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    // Also true when stop was set just after the last byte went out.
    return size == 0;
}

std::string OpenSslError()
{
    // Takes the oldest queued error and drops the rest, so they cannot show up as the reason of a
    // later failure. An empty queue gives code 0, as when the peer just closes its socket.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "connection ended";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

} // namespace

TestCertificates::TestCertificates(std::string folder) : m_folder(std::move(folder))
{
    m_authority = {m_folder + "/authority.pem", m_folder + "/authority.key"};
    m_authorityKey = EVP_EC_gen("P-256");
    Check(m_authorityKey != nullptr, "key");
    m_authorityCertificate = NewCertificate(m_authorityKey, "Ombrel Test Authority", m_serial++, -1, 365);
    // Issuer and subject are the same name, which makes this a root certificate. The signature
    // covers the issuer and the extensions, so all of them are set before X509_sign.
    X509_set_issuer_name(m_authorityCertificate, X509_get_subject_name(m_authorityCertificate));
    AddExtension(m_authorityCertificate, m_authorityCertificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(m_authorityCertificate, m_authorityCertificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Finish copies this identifier into the certificates the authority signs.
    AddExtension(m_authorityCertificate, m_authorityCertificate, NID_subject_key_identifier, "hash");
    Check(X509_sign(m_authorityCertificate, m_authorityKey, EVP_sha256()) > 0, "sign");
    WritePair(m_authorityCertificate, m_authorityKey, m_authority);
}

TestCertificates::~TestCertificates()
{
    X509_free(m_authorityCertificate);
    EVP_PKEY_free(m_authorityKey);
}

TestCertificates::Pair TestCertificates::Server(const std::string& fileStem, const std::string& names,
                                                bool selfSigned, int validFromDays, int validToDays)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "key");
    const std::string first = names.substr(names.find(':') + 1, names.find(',') - names.find(':') - 1);
    X509* certificate = NewCertificate(key, first, m_serial++, validFromDays, validToDays);
    AddExtension(certificate, selfSigned ? certificate : m_authorityCertificate, NID_subject_alt_name, names);
    return Finish(fileStem, certificate, key, selfSigned);
}

// Builds the name list from OpenSSL objects rather than from a text value, in which commas and
// other characters would be read as syntax.
TestCertificates::Pair TestCertificates::ServerNamedRaw(const std::string& fileStem, const std::string& commonName,
                                                        const std::vector<std::string>& dnsNames)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "key");
    X509* certificate = NewCertificate(key, commonName, m_serial++, -1, 30);
    GENERAL_NAMES* names = sk_GENERAL_NAME_new_null();
    for (const std::string& dnsName : dnsNames) {
        ASN1_IA5STRING* text = ASN1_IA5STRING_new();
        Check(text && ASN1_STRING_set(text, dnsName.data(), static_cast<int>(dnsName.size())) == 1, "name");
        GENERAL_NAME* name = GENERAL_NAME_new();
        // The name takes over text and the list takes over the name, so GENERAL_NAMES_free
        // releases all three levels.
        GENERAL_NAME_set0_value(name, GEN_DNS, text);
        sk_GENERAL_NAME_push(names, name);
    }
    Check(X509_add1_ext_i2d(certificate, NID_subject_alt_name, names, 0, X509V3_ADD_DEFAULT) == 1, "names");
    GENERAL_NAMES_free(names);
    return Finish(fileStem, certificate, key, false);
}

// Takes ownership of certificate and key: callers must not use them afterwards.
TestCertificates::Pair TestCertificates::Finish(const std::string& fileStem, X509* certificate, EVP_PKEY* key,
                                                bool selfSigned)
{
    X509* issuer = selfSigned ? certificate : m_authorityCertificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(issuer));
    AddExtension(certificate, issuer, NID_ext_key_usage, "serverAuth");
    // A self-signed certificate gets no key identifier of its own here, so there would be none to
    // copy.
    if (!selfSigned) AddExtension(certificate, issuer, NID_authority_key_identifier, "keyid");
    Check(X509_sign(certificate, selfSigned ? key : m_authorityKey, EVP_sha256()) > 0, "sign");
    Pair files{m_folder + "/" + fileStem + ".pem", m_folder + "/" + fileStem + ".key"};
    WritePair(certificate, key, files);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return files;
}

TlsFront::TlsFront(const TestCertificates::Pair& identity, int backendPort, Mode mode, std::size_t recordSize)
    : m_identities{identity}, m_backendPort(backendPort), m_mode(mode), m_recordSize(recordSize)
{
    Listen();
}

// Several identities imply Relay mode; 16384 bytes is the most plain text one TLS record can
// carry.
TlsFront::TlsFront(std::vector<TestCertificates::Pair> identities, int backendPort)
    : m_identities(std::move(identities)), m_backendPort(backendPort), m_mode(Mode::Relay), m_recordSize(16384)
{
    Listen();
}

void TlsFront::Listen()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one, which getsockname reads back.
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 8) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("TlsFront: cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    // Started last, when the socket already listens: a client may connect as soon as the
    // constructor returns, and waits in the queue until Run accepts it.
    m_thread = std::thread([this] { Run(); });
}

TlsFront::~TlsFront()
{
    m_stop = true;
    // The thread polls the listening socket until it ends, so the socket is closed only after the
    // join.
    m_thread.join();
    ::close(m_listenFd);
}

std::string TlsFront::LastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

void TlsFront::Run()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        // The client socket must be non-blocking, or an SSL call in Drive could wait past m_stop.
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        // Counted before Serve, which derives the identity from this number.
        ++m_accepted;
        Serve(client);
        ::close(client);
    }
}

void TlsFront::Serve(int client)
{
    // Drops whatever arrives until the client closes or the server stops; m_lastError stays as it
    // was.
    if (m_mode == Mode::StallInHandshake) {
        char hello[4096];
        while (!m_stop) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, kSliceMs) > 0 && ::recv(client, hello, sizeof hello, 0) == 0) return;
        }
        return;
    }
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // With two identities, connections 1, 2 and 3 get the entries 0, 1 and 0.
    const TestCertificates::Pair& identity = m_identities[(m_accepted - 1) % m_identities.size()];
    SSL_CTX_use_certificate_file(context, identity.certificate.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(context, identity.key.c_str(), SSL_FILETYPE_PEM);
    SSL* ssl = SSL_new(context);
    // The socket still belongs to Run, which closes it after Serve returns; SSL_free leaves it
    // open.
    SSL_set_fd(ssl, client);
    std::string error;
    int backend = -1;
    if (!Drive(ssl, client, m_stop, [&] { return SSL_accept(ssl); })) {
        error = "handshake: " + OpenSslError();
    } else {
        backend = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<unsigned short>(m_backendPort));
        // Connects while the socket still blocks, so the result is known at once, and only then
        // makes it non-blocking for the relay.
        if (::connect(backend, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) error = "backend";
        ::fcntl(backend, F_SETFL, O_NONBLOCK);
    }
    char buffer[65536];
    while (error.empty() && !m_stop) {
        pollfd p[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
        // Bytes already decrypted inside the SSL object do not wake poll, so they are read without
        // waiting. The backend's revents are then still 0 and it gets its turn in a later round.
        if (SSL_pending(ssl) == 0 && ::poll(p, 2, kSliceMs) <= 0) continue;
        if (SSL_pending(ssl) > 0 || p[0].revents) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n > 0) {
                if (!SendAll(backend, buffer, static_cast<std::size_t>(n), m_stop)) error = "backend closed";
            } else if (SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN) {
                break;   // the client closed cleanly
            } else if (SSL_get_error(ssl, n) != SSL_ERROR_WANT_READ) {
                error = "read: " + OpenSslError();
            }
        }
        if (p[1].revents) {
            const ssize_t n = ::recv(backend, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) {
                // The backend's end is passed on as a TLS close notice, and it leaves the error
                // empty.
                Drive(ssl, client, m_stop, [&] { return SSL_shutdown(ssl); });
                break;
            }
            for (std::size_t at = 0; at < static_cast<std::size_t>(n) && error.empty(); at += m_recordSize) {
                // With a record size of 4, 10 bytes from the backend leave as pieces of 4, 4 and
                // 2.
                const int piece = static_cast<int>(std::min(m_recordSize, static_cast<std::size_t>(n) - at));
                if (!Drive(ssl, client, m_stop, [&] { return SSL_write(ssl, buffer + at, piece); }))
                    error = "write: " + OpenSslError();
            }
        }
    }
    if (backend >= 0) ::close(backend);
    SSL_free(ssl);
    SSL_CTX_free(context);
    // Stored after a clean connection too, so an empty text replaces the error of the one before.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastError = error;
}

} // namespace testsupport
