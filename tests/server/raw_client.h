#pragma once
// Raw sockets to a server on loopback, for clients that misbehave on purpose: from any source
// address the test chooses (all of 127/8 is loopback, and ::1), sending what it likes.
#include <sys/socket.h>

#include <string>

namespace sb::server {

sockaddr_storage SocketAddress(const std::string& ip, int port);
// A connection from `source` to the server at to:port; -1 when it cannot be made. A receive
// buffer above 0 shrinks the client's window, so that an answer it does not read fills it at once.
int ConnectFrom(const std::string& source, int port, const std::string& to = "127.0.0.1", int receiveBuffer = 0);
bool SendAll(int fd, const std::string& bytes);
// What the server says on fd within `seconds` (0: what has come already): everything until it
// closes the connection, or what came by then. "closed" is added once the server has hung up.
std::string Heard(int fd, double seconds);
// The status of an answer Heard returned; 0 when it holds none.
int StatusOf(const std::string& answer);

}  // namespace sb::server
