/*
 * Exercises a sealed UDP channel end to end. seal frames a plaintext behind a 12-byte header of
 * session and counter and encrypts it with XChaCha20-Poly1305. unseal checks length, session,
 * direction and a 64-counter replay window, and receive parses the plaintext into messages. Both
 * sides share one session and key and differ only in their direction byte, so the helpers build a
 * client (direction 0) and a server (direction 1) and pass datagrams between them. Reliable
 * messages are packed by collectOutgoing at a given time, resent until a cumulative
 * acknowledgement covers them, and delivered in sequence order.
 */
#include "net/udp_channel.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdint>
#include <vector>

#include "tests/support/byte_writer.hpp"
#include "tests/support/pit_test_peer.hpp"

namespace ve {
namespace {

using test::ByteWriter;

// Its little-endian bytes, 04 03 02 01, open every header the tests check.
constexpr uint32_t kChannelSession = 0x01020304;

UdpChannel clientChannel() { return UdpChannel(kChannelSession, test::testSessionKey()); }

// The server differs from the client only in its direction byte, which goes into the nonce, so
// each side opens only what the other sealed.
UdpChannel serverChannel() {
  UdpChannel channel(kChannelSession, test::testSessionKey());
  channel.direction = 1;
  return channel;
}

// A datagram from the server side carrying this counter.
std::vector<uint8_t> sealedWithCounter(uint64_t counter,
                                       const std::vector<uint8_t>& plaintext = {0, 0, 0, 0, 0}) {
  UdpChannel server = serverChannel();
  // seal increments sendCounter before using it, so setting it one below makes the datagram carry
  // exactly this counter.
  server.sendCounter = counter - 1;  // wraps to the maximum for counter 0
  std::vector<uint8_t> datagram;
  EXPECT_TRUE(server.seal(plaintext, datagram));
  return datagram;
}

// A fresh reader of the opposite direction, so no replay window refuses, and the raw plaintext,
// message header included, can be checked byte by byte.
std::vector<uint8_t> plaintextOf(const std::vector<uint8_t>& datagram, uint8_t senderDirection) {
  UdpChannel reader(kChannelSession, test::testSessionKey());
  reader.direction = senderDirection == 0 ? 1 : 0;
  std::vector<uint8_t> plain;
  EXPECT_TRUE(reader.unseal(datagram.data(), datagram.size(), plain));
  return plain;
}

// The flag checks what receive returned, which is separate from how many messages it yields; time
// is fixed at 0.0.
std::vector<ChannelMessage> deliver(UdpChannel& to, const std::vector<uint8_t>& datagram,
                                    bool expectAccepted = true) {
  std::vector<ChannelMessage> out;
  EXPECT_EQ(to.receive(datagram.data(), datagram.size(), 0.0, out), expectAccepted);
  return out;
}

// Reduces each message to its first payload byte so delivery order can be compared; at throws on
// an empty payload.
std::vector<uint8_t> payloadsOf(const std::vector<ChannelMessage>& messages) {
  std::vector<uint8_t> firstBytes;
  for (const ChannelMessage& message : messages) firstBytes.push_back(message.payload.at(0));
  return firstBytes;
}

TEST(UdpChannelTest, SealWritesHeaderAndOpensWithTheCipherLibrary) {
  UdpChannel client = clientChannel();
  const std::vector<uint8_t> plain = {1, 2, 3, 4, 5, 6, 7};
  std::vector<uint8_t> datagram;
  ASSERT_TRUE(client.seal(plain, datagram));

  // 28 bytes of overhead: the 12-byte header plus the 16-byte Poly1305 tag.
  ASSERT_EQ(datagram.size(), plain.size() + 28);
  const std::vector<uint8_t> header(datagram.begin(), datagram.begin() + 12);
  // Session 0x01020304 then counter 1, both little-endian; the first seal uses counter 1, not 0.
  EXPECT_EQ(header, (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 1, 0, 0, 0, 0, 0, 0, 0}));

  uint8_t nonce[24] = {0, 1};  // direction 0, counter 1, zeros
  const SessionKey key = test::testSessionKey();
  std::vector<uint8_t> opened(plain.size());
  unsigned long long openedLength = 0;
  // The header is passed as associated data, so opening it straight with libsodium checks the wire
  // format and nonce layout without going through unseal.
  ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(opened.data(), &openedLength, nullptr,
                                                       datagram.data() + 12, datagram.size() - 12,
                                                       datagram.data(), 12, nonce, key.data()),
            0);
  EXPECT_EQ(opened, plain);

  ASSERT_TRUE(client.seal(plain, datagram));
  EXPECT_EQ(datagram[4], 2);
}

TEST(UdpChannelTest, PlaintextSizeLimits) {
  UdpChannel client = clientChannel();
  std::vector<uint8_t> datagram;
  // 1172 bytes of plaintext plus 28 of overhead reach the 1200-byte ceiling; one byte more is
  // refused and leaves the counter unchanged.
  ASSERT_TRUE(client.seal(std::vector<uint8_t>(1172, 9), datagram));
  EXPECT_EQ(datagram.size(), 1200u);
  EXPECT_FALSE(client.seal(std::vector<uint8_t>(1173, 9), datagram));
  EXPECT_EQ(client.sendCounter, 1u);
}

TEST(UdpChannelTest, RejectsWrongLengthsSessionsAndDirections) {
  UdpChannel client = clientChannel();
  std::vector<uint8_t> plain;
  const std::vector<uint8_t> good = sealedWithCounter(5);

  // 27 bytes is one short of header plus tag, the smallest datagram that can hold even an empty
  // plaintext.
  std::vector<uint8_t> shortOne(good.begin(), good.begin() + 27);
  EXPECT_FALSE(client.unseal(shortOne.data(), shortOne.size(), plain));
  std::vector<uint8_t> tooLong = sealedWithCounter(6, std::vector<uint8_t>(1172, 0));
  tooLong.push_back(0);  // 1201 bytes
  EXPECT_FALSE(client.unseal(tooLong.data(), tooLong.size(), plain));

  UdpChannel otherSession(kChannelSession + 1, test::testSessionKey());
  EXPECT_FALSE(otherSession.unseal(good.data(), good.size(), plain));

  // A datagram sealed with the client's own direction byte does not open on the client.
  UdpChannel sameDirection = clientChannel();
  std::vector<uint8_t> mirrored;
  sameDirection.seal(std::vector<uint8_t>(5, 0), mirrored);
  // The nonce carries the sender's direction, so the client's own direction yields a different
  // nonce and the tag check fails.
  EXPECT_FALSE(client.unseal(mirrored.data(), mirrored.size(), plain));

  EXPECT_TRUE(client.unseal(good.data(), good.size(), plain));
  EXPECT_EQ(plain.size(), 5u);
}

TEST(UdpChannelTest, CounterZeroIsAReplayEvenWithAValidTag) {
  UdpChannel client = clientChannel();
  const std::vector<uint8_t> zero = sealedWithCounter(0);
  ASSERT_EQ(zero[4], 0);
  std::vector<uint8_t> plain;
  // Counter 0 is refused before the window moves, so highestReceived keeps its start value.
  EXPECT_FALSE(client.unseal(zero.data(), zero.size(), plain));
  EXPECT_EQ(client.highestReceived, 0u);
}

TEST(UdpChannelTest, ReplayWindow) {
  UdpChannel client = clientChannel();
  std::vector<uint8_t> plain;
  auto accept = [&](uint64_t counter) {
    const std::vector<uint8_t> datagram = sealedWithCounter(counter);
    return client.unseal(datagram.data(), datagram.size(), plain);
  };
  ASSERT_TRUE(accept(100));
  struct Case {
    uint64_t counter;
    bool accepted;
  };
  // After 100: 37 is 63 behind, the oldest slot, and is taken once; 36 is 64 behind, outside the
  // window; 100 repeats; 99 is one behind and takes bit 1.
  const Case cases[] = {{37, true}, {37, false}, {36, false}, {100, false}, {99, true}};
  for (const Case& c : cases) EXPECT_EQ(accept(c.counter), c.accepted) << c.counter;
  // Bit k marks highestReceived minus k as seen: 100 is bit 0, 99 bit 1, 37 bit 63.
  EXPECT_EQ(client.replayMask, (uint64_t{1} << 63) | 0b11u);

  // A jump of 100, beyond 64, leaves only the new highest; the later jump of 3 shifts the old bit
  // up to bit 3.
  ASSERT_TRUE(accept(200));
  EXPECT_EQ(client.highestReceived, 200u);
  EXPECT_EQ(client.replayMask, 1u);
  ASSERT_TRUE(accept(203));
  EXPECT_EQ(client.replayMask, 0b1001u);
}

TEST(UdpChannelTest, FailedTagLeavesTheWindowAlone) {
  UdpChannel client = clientChannel();
  std::vector<uint8_t> plain;
  const std::vector<uint8_t> first = sealedWithCounter(10);
  ASSERT_TRUE(client.unseal(first.data(), first.size(), plain));
  std::vector<uint8_t> forged = sealedWithCounter(20);
  // A flipped tag bit makes the open fail, and counter 20 must not advance highestReceived or the
  // mask.
  forged.back() ^= 1;
  EXPECT_FALSE(client.unseal(forged.data(), forged.size(), plain));
  EXPECT_EQ(client.highestReceived, 10u);
  EXPECT_EQ(client.replayMask, 1u);
}

TEST(UdpChannelTest, ShortPlaintextIsRefusedButCountsInTheWindow) {
  UdpChannel client = clientChannel();
  // Four bytes open fine but are shorter than the five-byte plaintext header of acknowledgement
  // and count, so receive returns false while the counter still enters the window.
  const std::vector<uint8_t> datagram = sealedWithCounter(3, {1, 2, 3, 4});
  deliver(client, datagram, false);
  EXPECT_EQ(client.highestReceived, 3u);
}

TEST(UdpChannelTest, ReliableMessagesAreDeliveredInOrder) {
  UdpChannel server = serverChannel();
  UdpChannel client = clientChannel();
  std::vector<std::vector<uint8_t>> sent;
  for (uint8_t i = 1; i <= 3; ++i) {
    server.queueReliable(50, {i});
    auto datagrams = server.collectOutgoing(1.0);  // earlier entries are not due again yet
    ASSERT_EQ(datagrams.size(), 1u);
    sent.push_back(datagrams[0]);
  }
  EXPECT_EQ(payloadsOf(deliver(client, sent[0])), (std::vector<uint8_t>{1}));
  // Sequence 3 arrives before 2, so it is held, not delivered.
  EXPECT_TRUE(deliver(client, sent[2]).empty());
  EXPECT_EQ(client.earlyMessages.size(), 1u);
  // Sequence 2 releases the held 3 in the same call.
  EXPECT_EQ(payloadsOf(deliver(client, sent[1])), (std::vector<uint8_t>{2, 3}));
  EXPECT_EQ(client.lastDelivered, 3u);
  EXPECT_TRUE(client.earlyMessages.empty());

  // The acknowledgement goes out alone.
  auto acks = client.collectOutgoing(1.0);
  ASSERT_EQ(acks.size(), 1u);
  // Acknowledgement 3 in the first four bytes, little-endian, and a message count of 0.
  EXPECT_EQ(plaintextOf(acks[0], 0), (std::vector<uint8_t>{3, 0, 0, 0, 0}));
  EXPECT_TRUE(client.collectOutgoing(1.0).empty());

  // Resent copies are dropped but ask for another acknowledgement.
  const auto resent = server.collectOutgoing(1.3);
  ASSERT_EQ(resent.size(), 1u);
  EXPECT_TRUE(deliver(client, resent[0]).empty());
  EXPECT_TRUE(client.ackPending);
  acks = client.collectOutgoing(1.0);
  ASSERT_EQ(acks.size(), 1u);
  // 33 bytes: the 5-byte acknowledgement-only plaintext plus 28 of overhead.
  EXPECT_EQ(acks[0].size(), 33u);

  deliver(server, acks[0]);
  EXPECT_TRUE(server.reliableQueue.empty());
}

TEST(UdpChannelTest, EarlyMessagesAreHeldOnlyWithinTheLimit) {
  struct Case {
    uint32_t sequence;
    size_t held;
  };
  // With nothing delivered, a sequence up to 256 ahead is held; 257 and beyond are dropped.
  for (const Case& c : {Case{256, 1}, Case{257, 0}, Case{301, 0}}) {
    UdpChannel server = serverChannel();
    UdpChannel client = clientChannel();
    server.nextSequence = c.sequence;
    server.queueReliable(50, {1});
    deliver(client, server.collectOutgoing(0.0).at(0));
    EXPECT_EQ(client.earlyMessages.size(), c.held) << c.sequence;
    EXPECT_EQ(client.lastDelivered, 0u);
  }
}

TEST(UdpChannelTest, PackingLimits) {
  UdpChannel client = clientChannel();
  // Empty unreliable messages cost 4 bytes each (kind, flag, length); the one-byte count caps a
  // datagram at 255, so 300 split as 255 and 45.
  for (int i = 0; i < 300; ++i) client.queueUnreliable(7, {});
  auto datagrams = client.collectOutgoing(0.0);
  ASSERT_EQ(datagrams.size(), 2u);
  EXPECT_EQ(plaintextOf(datagrams[0], 0)[4], 255);
  EXPECT_EQ(plaintextOf(datagrams[1], 0)[4], 45);
  EXPECT_TRUE(client.unreliableQueue.empty());

  UdpChannel sender = clientChannel();
  // Each one-byte reliable message costs 9 bytes: 5 + 129 × 9 = 1166 fits under 1172 and a 130th
  // would not, so 300 split as 129, 129 and 42.
  for (int i = 0; i < 300; ++i) sender.queueReliable(7, {static_cast<uint8_t>(i)});
  datagrams = sender.collectOutgoing(0.0);
  ASSERT_EQ(datagrams.size(), 3u);
  const std::vector<uint8_t> first = plaintextOf(datagrams[0], 0);
  EXPECT_EQ(first.size(), 1166u);
  EXPECT_EQ(first[4], 129);
  EXPECT_EQ(plaintextOf(datagrams[1], 0)[4], 129);
  EXPECT_EQ(plaintextOf(datagrams[2], 0)[4], 42);
  EXPECT_EQ(sender.reliableQueue.size(), 300u);

  // Reliable messages lead, in sequence order, before unreliable ones.
  UdpChannel mixed = clientChannel();
  mixed.queueUnreliable(9, {0xAA});
  mixed.queueReliable(8, {0xBB});
  const std::vector<uint8_t> plain = plaintextOf(mixed.collectOutgoing(0.0).at(0), 0);
  // Ack 0, count 2; then kind 8, flag 1, sequence 1 (u32), length 1 (u16), 0xBB; then kind 9, flag
  // 0, length 1, 0xAA, with no sequence.
  EXPECT_EQ(plain, (std::vector<uint8_t>{0, 0, 0, 0, 2, 8, 1, 1, 0, 0, 0, 1, 0, 0xBB, 9, 0, 1, 0, 0xAA}));
}

TEST(UdpChannelTest, QueueLengthLimits) {
  UdpChannel client = clientChannel();
  // 1172 minus the 5-byte plaintext header and the 8-byte reliable message header leaves 1159; the
  // refused call consumes no sequence number.
  EXPECT_TRUE(client.queueReliable(1, std::vector<uint8_t>(1159)));
  EXPECT_FALSE(client.queueReliable(1, std::vector<uint8_t>(1160)));
  EXPECT_EQ(client.nextSequence, 2u);
  EXPECT_EQ(client.reliableQueue.size(), 1u);
  // Without the 4-byte sequence an unreliable payload may be 4 bytes longer.
  EXPECT_TRUE(client.queueUnreliable(1, std::vector<uint8_t>(1163)));
  EXPECT_FALSE(client.queueUnreliable(1, std::vector<uint8_t>(1164)));
  EXPECT_EQ(client.unreliableQueue.size(), 1u);
  // Each fits a datagram of its own.
  const auto datagrams = client.collectOutgoing(0.0);
  ASSERT_EQ(datagrams.size(), 2u);
  EXPECT_EQ(datagrams[0].size(), 1200u);
  EXPECT_EQ(datagrams[1].size(), 1200u);
}

TEST(UdpChannelTest, ResendsEveryIntervalUntilAcknowledged) {
  UdpChannel client = clientChannel();
  UdpChannel server = serverChannel();
  client.queueReliable(5, {1});
  EXPECT_EQ(client.collectOutgoing(1.0).size(), 1u);
  // The resend interval is above 0.1 s and at most 0.3 s, and a resend restamps lastSent.
  EXPECT_TRUE(client.collectOutgoing(1.1).empty());
  const auto again = client.collectOutgoing(1.3);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(client.reliableQueue.front().lastSent, 1.3);

  deliver(server, again[0]);
  deliver(client, server.collectOutgoing(1.3).at(0));
  EXPECT_TRUE(client.reliableQueue.empty());
  EXPECT_TRUE(client.collectOutgoing(2.0).empty());
}

TEST(UdpChannelTest, AcknowledgementsCompareSequencesAcrossTheWrap) {
  UdpChannel client = clientChannel();
  client.nextSequence = 0xFFFFFFF0u;  // 2^32 - 16
  client.queueReliable(5, {1});
  UdpChannel server = serverChannel();
  // ackPending with an empty queue makes collectOutgoing send an acknowledgement-only datagram
  // carrying lastDelivered.
  server.ackPending = true;
  server.lastDelivered = 0xFFFFFFEFu;  // one before: covers nothing
  deliver(client, server.collectOutgoing(0.0).at(0));
  EXPECT_EQ(client.reliableQueue.size(), 1u);
  server.ackPending = true;
  server.lastDelivered = 5;
  // 5 lies 21 past 0xFFFFFFF0 modulo 2^32, so a wrapped comparison counts it as later and the
  // message is acknowledged.
  deliver(client, server.collectOutgoing(0.0).at(0));
  EXPECT_TRUE(client.reliableQueue.empty());
}

TEST(UdpChannelTest, CutMessageAreaKeepsWhatCameBefore) {
  UdpChannel client = clientChannel();
  ByteWriter plain;
  plain.u32(0).u8(3);
  plain.u8(40).u8(7).u32(1).u16(1).u8(0x11);  // any non-zero flag is reliable
  plain.u8(41).u8(0).u16(2).u8(0x22).u8(0x33);
  plain.u8(42).u8(0).u16(9).u8(0x44);  // claims 9 bytes, holds 1
  const auto messages = deliver(client, sealedWithCounter(1, plain.data()));
  // The third message's length runs past the end, so parsing stops there and the two before it are
  // still delivered, the reliable one moving lastDelivered to 1.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].kind, 40);
  EXPECT_TRUE(messages[0].reliable);
  EXPECT_EQ(messages[1].payload, (std::vector<uint8_t>{0x22, 0x33}));
  EXPECT_EQ(client.lastDelivered, 1u);
}

}  // namespace
}  // namespace ve
