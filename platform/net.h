// Sockets: the few operations the station's network endpoints, the
// simulated net and the helper programs need, so that no file outside the
// platform works with sockets itself.  Every descriptor is close-on-exec;
// a send never raises SIGPIPE when the far end has gone.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

// A stream socket connected to "HOST:PORT" (a name or an address), waiting
// at most timeoutMs for the connection; -1 when none could be made, and then
// why in *why when it is given ("Connection refused").  The socket does not
// block.
int NetConnect(std::string_view hostPort, int timeoutMs, std::string* why = nullptr);
// A socket listening on the loopback interface at port, 0 for any free
// port; port then holds the one it listens on.  -1 with a reason when it
// cannot listen.
int NetListenLoopback(int& port, std::string& error);
// The next connection to a listening socket, waiting at most timeoutMs; -1
// when none came.  What is sent on it goes at once (no Nagle delay).
int NetAccept(int listener, int timeoutMs);
// Two connected local stream sockets; the first one does not block.
bool NetSocketPair(int& first, int& second, std::string& error);
// As send(2) and recv(2): the count of bytes, 0 for a recv when the far end
// closed, -1 with errno set.
long NetSend(int fd, const char* data, size_t n);
long NetRecv(int fd, char* buf, size_t n);
// Sends all of s on a socket that does not block, waiting while the far
// end's side is full; false when the socket fails or stop is set first.
bool NetSendAll(int fd, std::string_view s, const std::atomic<bool>& stop);
void NetClose(int fd);
