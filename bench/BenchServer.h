#pragma once
// A server process for benchmarks: forked before the client starts any thread, so that what it sends
// never counts in the client's memory or time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

namespace bench {

// Forks a process that listens on a kernel-chosen loopback port and runs serve(listener, ready); serve
// calls ready(value) once it can take a client (a figure for the parent, such as a size, lands in
// *value), and the process ends when serve returns. Returns the port once the child is ready, or -1.
inline int ForkServer(pid_t* child, const std::function<void(int, const std::function<void(uint64_t)>&)>& serve,
                      uint64_t* value = nullptr)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int ready[2];
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
        pipe(ready) != 0) {
        std::perror("listen");
        return -1;
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    *child = fork();
    if (*child == 0) {
        close(ready[0]);
        serve(listener, [&](uint64_t figure) {
            if (write(ready[1], &figure, sizeof figure) != sizeof figure) _exit(1);
        });
        _exit(0);
    }
    close(ready[1]);
    uint64_t figure = 0;
    const bool started = read(ready[0], &figure, sizeof figure) == sizeof figure;
    close(ready[0]);
    close(listener);
    if (value) *value = figure;
    return started ? ntohs(address.sin_port) : -1;
}

} // namespace bench
