// Sockets (see net.h).
#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

// Wraps the system's stream socket calls so that callers see plain descriptors. Connecting,
// listening, accepting and pairing each yield descriptors that the caller then owns and gives back
// through NetClose. Sending a whole text is built on the single send, retried as the socket takes
// bytes. No state is kept here between calls.
int NetConnect(std::string_view hostPort, int timeoutMs, std::string* why) {
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return -1;
    };
    // The last colon divides the two, so "localhost:2947" gives "localhost" and "2947", and colons
    // earlier in the text stay with the host.
    size_t colon = hostPort.rfind(':');
    if (colon == std::string_view::npos) return fail("no port given");
    std::string host(hostPort.substr(0, colon)), port(hostPort.substr(colon + 1));
    addrinfo hints{}, *res = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    if (int e = getaddrinfo(host.c_str(), port.c_str(), &hints, &res); e != 0) return fail(gai_strerror(e));
    int fd = -1, lastErr = 0;
    // One name may resolve to several addresses; they are tried in the resolver's order until one
    // connects.
    for (addrinfo* a = res; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastErr = errno;
            continue;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // Kept now, because the close below may change errno before the reason is reported.
        lastErr = r != 0 ? errno : 0;
        if (r != 0 && errno == EINPROGRESS) {
            pollfd pf{fd, POLLOUT, 0};
            int err = 0;
            socklen_t len = sizeof err;
            int ready = ::poll(&pf, 1, timeoutMs);
            // Writable only means the attempt is over; SO_ERROR tells whether it succeeded.
            if (ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) r = 0;
            else lastErr = ready == 1 ? err : ETIMEDOUT;
        }
        if (r == 0) break;
        ::close(fd);
        // Marks the attempt as failed, so that after the last address the test below does not take
        // a closed descriptor for a connection.
        fd = -1;
    }
    freeaddrinfo(res);
    if (fd < 0) return fail(std::strerror(lastErr ? lastErr : ECONNREFUSED));
    return fd;
}

int NetListenLoopback(int& port, std::string& error) {
    int ls = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ls < 0) {
        error = std::strerror(errno);
        return -1;
    }
    int yes = 1;
    ::setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    socklen_t len = sizeof a;
    if (::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ls, 4) != 0 ||
        ::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        error = std::strerror(errno);
        ::close(ls);
        return -1;
    }
    // getsockname has overwritten the address, so a request for port 0 gets the number the system
    // chose.
    port = ntohs(a.sin_port);
    return ls;
}

int NetAccept(int listener, int timeoutMs) {
    pollfd pf{listener, POLLIN, 0};
    if (::poll(&pf, 1, timeoutMs) <= 0) return -1;
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    // The far ends played here (a TNC, a feed server) send each line as it
    // comes, as the devices they stand for do, not held back for the
    // acknowledgement of the one before.
    int one = 1;
    if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool NetSocketPair(int& first, int& second, std::string& error) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = std::strerror(errno);
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    first = fds[0];
    second = fds[1];
    return true;
}

long NetSend(int fd, const char* data, size_t n) { return long(::send(fd, data, n, MSG_NOSIGNAL)); }

long NetRecv(int fd, char* buf, size_t n) { return long(::recv(fd, buf, n, 0)); }

bool NetSendAll(int fd, std::string_view s, const std::atomic<bool>& stop) {
    while (!s.empty() && !stop) {
        long n = NetSend(fd, s.data(), s.size());
        if (n > 0) {
            // A send may take only part: of 10 bytes with 4 taken, the next pass sends the last 6.
            s.remove_prefix(size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The wait ends after 100 ms even when no room appears, so stop is looked at again.
            pollfd pf{fd, POLLOUT, 0};
            ::poll(&pf, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

void NetClose(int fd) {
    // A descriptor of -1 from a failed call may be passed here and is ignored.
    if (fd >= 0) ::close(fd);
}
