#pragma once
// Non-blocking IPv4 datagram sockets: the transport under the Pit link.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ve {

// An IPv4 destination; a.b.c.d is held as a << 24 | b << 16 | c << 8 | d.
struct Endpoint {
  uint32_t address = 0;
  uint16_t port = 0;
};

// The first IPv4 address of a host name or dotted address, with the given port.
bool resolveIpv4(const std::string& host, uint16_t port, Endpoint& out);

// "a.b.c.d:port".
std::string formatEndpoint(const Endpoint& endpoint);

class UdpSocket {
 public:
  // Every receive buffer holds this much; a longer datagram is lost as an error.
  static constexpr size_t kReceiveBufferSize = 2048;

  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds a fresh socket to the local address ("0.0.0.0" when empty) on any free port.
  bool open(const std::string& localAddress = {});
  void close();
  bool isOpen() const { return handle_ >= 0; }

  // The bound local port, 0 while closed.
  uint16_t localPort() const;

  // True only when the system took the whole datagram.
  bool sendTo(const Endpoint& to, std::span<const uint8_t> bytes);

  // Length of one waiting datagram; -1 when closed, nothing waits, the datagram is empty,
  // longer than the buffer or the system reports an error. The sender goes to `from` when given.
  int receiveFrom(std::span<uint8_t> buffer, Endpoint* from = nullptr);

  // Blocks until a datagram is waiting or the milliseconds pass; false on time-out or when closed.
  bool waitReadable(int timeoutMs) const;

 private:
  int handle_ = -1;
};

}  // namespace ve
