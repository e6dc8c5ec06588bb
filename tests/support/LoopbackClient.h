#pragma once

#include <chrono>
#include <string>

namespace testsupport {

// A plain blocking TCP client on 127.0.0.1 for tests that talk to a server without the program: it records
// everything it reads. Every wait has a time limit.
class LoopbackClient
{
public:
    using Ms = std::chrono::milliseconds;

    // Connects at once; Connected() and Error() tell how it went.
    explicit LoopbackClient(int port, Ms timeout = Ms(10000));
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool Connected() const { return m_fd >= 0; }
    // errno of the last failure: of connecting, or of a read (ECONNRESET after a reset); 0 when none.
    int Error() const { return m_error; }

    bool Send(const std::string& bytes);
    bool SendLine(const std::string& line) { return Send(line + "\n"); }
    // Reads until what was received contains text (anywhere); returns whether it did in time.
    bool ReadUntil(const std::string& text, Ms timeout = Ms(10000));
    // Reads until the server ends the connection (normally or by a reset); returns whether it did in time.
    bool ReadUntilClosed(Ms timeout = Ms(10000));
    // Reads what arrives during this time.
    void ReadFor(Ms duration);

    const std::string& Received() const { return m_received; }
    bool ClosedByServer() const { return m_closed; }
    void Close();

private:
    // Reads once, waiting at most timeout; false once the connection has ended.
    bool ReadSome(Ms timeout);

    int m_fd = -1;
    int m_error = 0;
    bool m_closed = false;
    std::string m_received;
};

} // namespace testsupport
