#pragma once
// The Pit link's transport: sealed datagrams carrying reliable (ordered, resent) and
// unreliable game messages. No input or output of its own; the link moves the bytes.
//
// Datagram (little-endian), 28..1200 bytes:
//   0   4  session id
//   4   8  counter, never 0; nonce = direction byte, counter (LE), 15 zero bytes
//   12  n  XChaCha20-Poly1305 (IETF) ciphertext, n <= 1172; bytes 0..11 are associated data
//   12+n 16 tag
// Plaintext:
//   0   4  acknowledgement (sender's last in-order reliable sequence)
//   4   1  message count, 0..255
//   5   .. messages back to back:
//          reliable:   kind u8, flag 1, sequence u32, length u16, payload  (8 + L)
//          unreliable: kind u8, flag 0, length u16, payload                (4 + L)
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <vector>

namespace ve {

using SessionKey = std::array<uint8_t, 32>;

// Starts the cipher library once per process (safe to call again, from any thread).
bool initCrypto();

struct PendingReliable {
  uint32_t sequence = 0;
  uint8_t kind = 0;
  std::vector<uint8_t> payload;
  double lastSent = -1.0;  // -1 until first sent
};

struct ChannelMessage {
  uint8_t kind = 0;
  bool reliable = false;
  std::vector<uint8_t> payload;
};

struct UdpChannel {
  static constexpr size_t kHeaderSize = 12;
  static constexpr size_t kTagSize = 16;
  static constexpr size_t kMaxPlaintext = 1172;  // keeps every datagram within 1200 bytes
  static constexpr size_t kMinDatagram = kHeaderSize + kTagSize;
  static constexpr size_t kMaxDatagram = kMinDatagram + kMaxPlaintext;
  static constexpr size_t kPlaintextHeader = 5;
  static constexpr size_t kReliableOverhead = 8;
  static constexpr size_t kUnreliableOverhead = 4;
  static constexpr size_t kMaxMessages = 255;
  // Largest payloads that still fit an otherwise empty datagram.
  static constexpr size_t kMaxReliablePayload = kMaxPlaintext - kPlaintextHeader - kReliableOverhead;
  static constexpr size_t kMaxUnreliablePayload = kMaxPlaintext - kPlaintextHeader - kUnreliableOverhead;

  double resendInterval = 0.2;
  uint64_t earlyLimit = 256;
  uint32_t sessionId = 0;
  SessionKey key{};
  uint8_t direction = 0;  // 0 client, 1 server
  uint64_t sendCounter = 0;
  uint64_t highestReceived = 0;
  uint64_t replayMask = 0;  // bit i: counter highestReceived - i was accepted
  uint32_t nextSequence = 1;
  uint32_t lastDelivered = 0;
  bool ackPending = false;
  std::deque<PendingReliable> reliableQueue;
  std::vector<ChannelMessage> unreliableQueue;
  std::map<uint32_t, ChannelMessage> earlyMessages;

  UdpChannel();
  UdpChannel(uint32_t session, const SessionKey& sessionKey);
  UdpChannel(const UdpChannel&) = default;
  UdpChannel(UdpChannel&&) = default;
  UdpChannel& operator=(const UdpChannel&) = default;
  UdpChannel& operator=(UdpChannel&&) = default;
  ~UdpChannel();

  // False, and nothing queued, when the payload could never fit a datagram.
  bool queueReliable(uint8_t kind, std::vector<uint8_t> payload);
  bool queueUnreliable(uint8_t kind, std::vector<uint8_t> payload);

  // Every datagram due at `now`, in sending order.
  std::vector<std::vector<uint8_t>> collectOutgoing(double now);

  // Delivered messages are appended to `out` in delivery order. False when the datagram
  // is rejected or its plaintext is shorter than 5 bytes.
  bool receive(const uint8_t* data, size_t length, double now, std::vector<ChannelMessage>& out);

  bool seal(std::span<const uint8_t> plaintext, std::vector<uint8_t>& datagram);
  bool unseal(const uint8_t* data, size_t length, std::vector<uint8_t>& plaintext);

  // Overwrites the session key in memory.
  void wipeKey();
};

}  // namespace ve
