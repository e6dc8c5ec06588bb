#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A TCP server on 127.0.0.1 that plays a script on its own thread, so that a test controls exactly which
// bytes a client gets, in which writes, and how the connection ends.
//
// Build the script with the step functions, then Start(). Steps run in order on the server's thread; a step
// that fails (every wait has a time limit) records an error and ends the script. After the script the
// thread keeps recording what the client sends on connections still open, until the server is destroyed
// or its lifetime ends; then every connection is closed.
//
//     ScriptedServer server;
//     server.Accept().SendInWrites({"Hello \xff", "\xfd\x18 world\r\n"}).ReceiveLine("look").Close().Start();
//     ... connect a client to server.Port(), wait until server.Done() ...
//     EXPECT_EQ(server.Error(), "");
class ScriptedServer
{
public:
    using Ms = std::chrono::milliseconds;
    static constexpr Ms kWait{10000};

    // Listens on a port the kernel chooses; the script starts with Start().
    explicit ScriptedServer(Ms lifetime = Ms(120000));
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int Port() const { return m_port; }
    // Gives connections accepted from now on a small fixed receive buffer, so that a server that stops
    // reading is felt by the client at once rather than after the megabytes the kernel would buffer.
    void SetReceiveBuffer(int bytes);

    // --- Script steps (call before Start) ---
    // Waits for the next client; later steps use this connection.
    ScriptedServer& Accept(Ms timeout = kWait);
    // Writes the bytes in one write.
    ScriptedServer& Send(std::string bytes);
    // Writes each part on its own, pausing after each so that the client gets them in separate reads.
    ScriptedServer& SendInWrites(std::vector<std::string> parts, Ms pause = Ms(50));
    // Writes one byte per write.
    ScriptedServer& SendByteByByte(std::string bytes, Ms pause = Ms(2));
    // Writes the bytes as fast as the client takes them, through a small send buffer so that the kernel
    // cannot hide a slow reader. Fails when the client takes nothing for stallTimeout. Below about 48 KiB
    // the sender waits for the client's delayed acknowledgements and loopback drops to about 2 MB/s.
    ScriptedServer& Stream(std::string bytes, int sendBuffer = 65536, Ms stallTimeout = Ms(30000));
    // Writes the piece again and again, as fast as the client takes it, until the client closes the
    // connection: an endless flood. Fails when the client still reads after upTo.
    ScriptedServer& Flood(std::string piece, Ms upTo = Ms(60000));
    // Waits until count more bytes have arrived on this connection.
    ScriptedServer& ReceiveBytes(std::size_t count, Ms timeout = kWait);
    // Waits for a line equal to line (ended by LF, a CR before it ignored); earlier lines are passed over.
    ScriptedServer& ReceiveLine(std::string line, Ms timeout = kWait);
    // Waits until the client closes the connection.
    ScriptedServer& ReceiveClose(Ms timeout = kWait);
    ScriptedServer& Sleep(Ms duration);
    // Reads nothing, as a server that stopped reading, until ResumeReading() or until upTo has passed;
    // what arrived meanwhile is recorded afterwards.
    ScriptedServer& StopReading(Ms upTo);
    // Closes the connection normally (FIN).
    ScriptedServer& Close();
    // Resets the connection (RST: SO_LINGER with a zero time-out).
    ScriptedServer& Reset();

    // Runs the script.
    void Start();

    // --- Observation, from any thread ---
    bool Done() const { return m_done; }                  // the script has ended, well or not
    bool WaitDone(Ms timeout = kWait) const;              // blocks without running any event loop
    std::string Error() const;                            // why the script failed; empty when it did not
    void ResumeReading() { m_resume = true; }             // ends a StopReading step
    std::size_t Connections() const;                      // clients accepted so far
    std::string Received(std::size_t connection = 0) const;   // everything that connection sent
    bool ClientClosed(std::size_t connection = 0) const;

private:
    std::atomic<bool> m_resume{false};

    struct Connection
    {
        int fd = -1;
        std::string received;
        std::size_t consumed = 0;    // how far ReceiveBytes/ReceiveLine have read
        bool closedByClient = false;
    };
    struct Step
    {
        std::string what;
        std::function<std::string()> run;   // returns an error, empty on success
    };

    ScriptedServer& Add(std::string what, std::function<std::string()> run);
    void Run();
    // Reads what has arrived on every open connection, waiting at most timeout for something.
    void Poll(Ms timeout);
    // Polls until done() holds (under the lock) or the time-out passes.
    bool PollUntil(const std::function<bool()>& done, Ms timeout);
    // Polls until arrived() holds; an error when the client closes or the time-out passes first.
    std::string WaitForInput(Connection& c, const std::function<bool()>& arrived, Ms timeout);
    std::string WriteAll(const char* data, std::size_t size, Ms stallTimeout);
    Connection* Current();
    std::string ReceivedSoFar();

    int m_listenFd = -1;
    int m_port = 0;
    Ms m_lifetime;
    std::vector<Step> m_steps;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};

    mutable std::mutex m_mutex;                 // guards the members below
    mutable std::condition_variable m_doneSignal;
    std::vector<Connection> m_connections;
    std::string m_error;
};

// A port on 127.0.0.1 that nobody listens on: connecting to it is refused.
int RefusedPort();

// A port on 127.0.0.1 where a connection attempt is never answered while this object lives: the client
// stays in its connecting state (the listener's queue is kept full, so the kernel drops further requests).
class UnansweredPort
{
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    int Port() const { return m_port; }
    // Gives connections accepted from now on a small fixed receive buffer, so that a server that stops
    // reading is felt by the client at once rather than after the megabytes the kernel would buffer.
    void SetReceiveBuffer(int bytes);

private:
    int m_listenFd = -1;
    int m_port = 0;
    std::vector<int> m_fillers;   // connections that fill the queue and are never accepted
};

} // namespace testsupport
