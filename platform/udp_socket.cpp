/*
 * Wraps POSIX IPv4 datagram sockets. Endpoints stay in host byte order and are converted to
 * network order only at the system calls. Each UdpSocket owns one handle, and every call returns
 * its failure value while that handle is -1. The socket is non-blocking, so receiveFrom returns at
 * once and waitReadable is the way to wait.
 */
#include "platform/udp_socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ve {

namespace {

// Bursts between two frames must fit in the system's queues.
constexpr int kSocketBufferBytes = 1 << 20;

// The zero-initialised struct leaves sin_zero cleared; only the family, address and port are
// filled in.
sockaddr_in toSockaddr(const Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(endpoint.address);
  address.sin_port = htons(endpoint.port);
  return address;
}

}  // namespace

bool resolveIpv4(const std::string& host, uint16_t port, Endpoint& out) {
  // POSIX sockets need no library start-up, unlike Winsock.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  // A non-zero result or an empty list counts as failure, and any list that was returned is freed
  // before leaving.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
    if (result != nullptr) freeaddrinfo(result);
    return false;
  }
  // With AF_INET hints the entry holds a sockaddr_in, so the cast matches the data.
  const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
  out.address = ntohl(address->sin_addr.s_addr);
  out.port = port;
  freeaddrinfo(result);
  return true;
}

std::string formatEndpoint(const Endpoint& endpoint) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", endpoint.address >> 24, (endpoint.address >> 16) & 0xFFu,
                (endpoint.address >> 8) & 0xFFu, endpoint.address & 0xFFu,
                static_cast<unsigned>(endpoint.port));
  return text;
}

UdpSocket::~UdpSocket() { close(); }

bool UdpSocket::open(const std::string& localAddress) {
  close();
  Endpoint local;
  // Port 0 lets bind pick a free port; localPort reports which one it chose.
  if (!resolveIpv4(localAddress.empty() ? "0.0.0.0" : localAddress, 0, local)) return false;
  const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (handle < 0) return false;
  // An unconnected UDP socket on Linux never reports connection resets, so there is
  // nothing to switch off; buffer sizes are best effort (the system may cap them).
  int size = kSocketBufferBytes;
  ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  ::setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  const sockaddr_in address = toSockaddr(local);
  // On bind failure the new handle is closed here, and handle_ stays -1 from the close above.
  if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(handle);
    return false;
  }
  handle_ = handle;
  return true;
}

void UdpSocket::close() {
  if (handle_ >= 0) {
    ::close(handle_);
    handle_ = -1;
  }
}

uint16_t UdpSocket::localPort() const {
  if (handle_ < 0) return 0;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

bool UdpSocket::sendTo(const Endpoint& to, std::span<const uint8_t> bytes) {
  if (handle_ < 0) return false;
  const sockaddr_in address = toSockaddr(to);
  const ssize_t sent = ::sendto(handle_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return sent >= 0 && static_cast<size_t>(sent) == bytes.size();
}

int UdpSocket::receiveFrom(std::span<uint8_t> buffer, Endpoint* from) {
  if (handle_ < 0) return -1;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // MSG_TRUNC makes the call report the datagram's real length, so an oversize one is seen.
  const ssize_t received = ::recvfrom(handle_, buffer.data(), buffer.size(), MSG_TRUNC,
                                      reinterpret_cast<sockaddr*>(&address), &length);
  // With MSG_TRUNC a cut datagram reports its full size: 3000 bytes into a 2048-byte buffer
  // returns 3000 and becomes -1. An empty datagram (0) and an empty queue (-1 with EAGAIN) also
  // give -1.
  if (received <= 0 || static_cast<size_t>(received) > buffer.size()) return -1;
  if (from != nullptr) {
    from->address = ntohl(address.sin_addr.s_addr);
    from->port = ntohs(address.sin_port);
  }
  return static_cast<int>(received);
}

bool UdpSocket::waitReadable(int timeoutMs) const {
  if (handle_ < 0) return false;
  pollfd entry{handle_, POLLIN, 0};
  // A time-out (0), an error (-1) or readiness without POLLIN all give false.
  return ::poll(&entry, 1, timeoutMs) > 0 && (entry.revents & POLLIN) != 0;
}

}  // namespace ve
