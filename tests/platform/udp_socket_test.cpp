#include "platform/udp_socket.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ve {
namespace {

Endpoint loopback(const UdpSocket& socket) { return {0x7F000001, socket.localPort()}; }

TEST(UdpSocketTest, EndpointText) {
  Endpoint endpoint;
  ASSERT_TRUE(resolveIpv4("127.0.0.1", 9001, endpoint));
  EXPECT_EQ(endpoint.address, 0x7F000001u);
  EXPECT_EQ(formatEndpoint(endpoint), "127.0.0.1:9001");
  EXPECT_EQ(formatEndpoint({0x7F010203, 65535}), "127.1.2.3:65535");
  // An IPv6 literal has no IPv4 address; no lookup leaves the machine.
  EXPECT_FALSE(resolveIpv4("::1", 1, endpoint));
}

TEST(UdpSocketTest, ClosedSocketDoesNothing) {
  UdpSocket socket;
  std::array<uint8_t, UdpSocket::kReceiveBufferSize> buffer{};
  EXPECT_FALSE(socket.isOpen());
  EXPECT_EQ(socket.receiveFrom(buffer), -1);
  EXPECT_FALSE(socket.sendTo({0x7F000001, 9}, std::vector<uint8_t>{1}));
  EXPECT_EQ(socket.localPort(), 0);
  EXPECT_FALSE(socket.open("::1"));
  EXPECT_FALSE(socket.isOpen());
}

TEST(UdpSocketTest, DatagramsOnLoopback) {
  UdpSocket receiver;
  UdpSocket sender;
  ASSERT_TRUE(receiver.open("127.0.0.1"));
  ASSERT_TRUE(sender.open());
  ASSERT_NE(receiver.localPort(), 0);
  std::array<uint8_t, UdpSocket::kReceiveBufferSize> buffer{};
  EXPECT_EQ(receiver.receiveFrom(buffer), -1);  // nothing waiting, and no blocking

  // Too long for the buffer: an error, and the datagram is gone; an empty one is no datagram.
  ASSERT_TRUE(sender.sendTo(loopback(receiver), std::vector<uint8_t>(UdpSocket::kReceiveBufferSize + 1, 7)));
  ASSERT_TRUE(sender.sendTo(loopback(receiver), std::vector<uint8_t>{}));
  ASSERT_TRUE(sender.sendTo(loopback(receiver), std::vector<uint8_t>(UdpSocket::kReceiveBufferSize, 8)));
  ASSERT_TRUE(receiver.waitReadable(1000));
  EXPECT_EQ(receiver.receiveFrom(buffer), -1);
  ASSERT_TRUE(receiver.waitReadable(1000));
  EXPECT_EQ(receiver.receiveFrom(buffer), -1);
  ASSERT_TRUE(receiver.waitReadable(1000));
  Endpoint from;
  EXPECT_EQ(receiver.receiveFrom(buffer, &from), static_cast<int>(UdpSocket::kReceiveBufferSize));
  EXPECT_EQ(buffer.back(), 8);
  EXPECT_EQ(from.port, sender.localPort());
  EXPECT_EQ(from.address, 0x7F000001u);

  // Reopening closes the old handle and binds afresh.
  ASSERT_TRUE(receiver.open("127.0.0.1"));
  EXPECT_NE(receiver.localPort(), 0);
  receiver.close();
  EXPECT_FALSE(receiver.isOpen());
  EXPECT_FALSE(receiver.waitReadable(0));
}

}  // namespace
}  // namespace ve
