/*
 * Carries a session's messages over UDP in XChaCha20-Poly1305 datagrams. Callers queue reliable
 * and unreliable messages. `collectOutgoing` packs them, behind a header that acknowledges the
 * last in-order reliable sequence received, into plaintexts of at most `kMaxPlaintext` bytes, and
 * `seal` encrypts each under a nonce built from the send direction and a counter. `receive` runs
 * `unseal` (session id, replay window, authentication), drops acknowledged entries from
 * `reliableQueue`, and hands back unreliable messages at once and reliable ones in sequence order,
 * holding a bounded number that arrive early.
 */
#include "net/udp_channel.hpp"

#include <sodium.h>

#include <algorithm>

#include "net/little_endian.hpp"

namespace ve {

namespace {

// `replayMask` bit n marks counter `highestReceived` - n as seen, so a counter 64 or more behind
// the highest is refused outright.
constexpr uint64_t kReplayWindow = 64;

std::array<uint8_t, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES> makeNonce(uint8_t direction,
                                                                            uint64_t counter) {
  // Byte 0 is the direction, the next eight are the counter as `storeU64` writes it, and the rest
  // stay zero. Different direction bytes keep the two ends from reusing a nonce under the shared
  // key even when their counters match.
  std::array<uint8_t, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES> nonce{};
  nonce[0] = direction;
  storeU64(nonce.data() + 1, counter);
  return nonce;
}

static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == sizeof(SessionKey));
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == UdpChannel::kTagSize);

}  // namespace

bool initCrypto() { return sodium_init() >= 0; }

UdpChannel::UdpChannel() { initCrypto(); }

UdpChannel::UdpChannel(uint32_t session, const SessionKey& sessionKey) : sessionId(session), key(sessionKey) {
  initCrypto();
}

UdpChannel::~UdpChannel() { wipeKey(); }

void UdpChannel::wipeKey() { sodium_memzero(key.data(), key.size()); }

bool UdpChannel::queueReliable(uint8_t kind, std::vector<uint8_t> payload) {
  if (payload.size() > kMaxReliablePayload) return false;
  // A `lastSent` of -1 means never sent, so the next `collectOutgoing` sends the entry at once.
  reliableQueue.push_back({nextSequence++, kind, std::move(payload), -1.0});
  return true;
}

bool UdpChannel::queueUnreliable(uint8_t kind, std::vector<uint8_t> payload) {
  if (payload.size() > kMaxUnreliablePayload) return false;
  unreliableQueue.push_back({kind, false, std::move(payload)});
  return true;
}

std::vector<std::vector<uint8_t>> UdpChannel::collectOutgoing(double now) {
  std::vector<std::vector<uint8_t>> out;
  std::array<uint8_t, kMaxPlaintext> plain{};
  // The plaintext header is the acknowledgement (`lastDelivered`, four bytes) and then the message
  // count in byte 4; messages follow from `kPlaintextHeader`.
  size_t length = kPlaintextHeader;
  size_t count = 0;
  auto flush = [&] {
    storeU32(plain.data(), lastDelivered);
    plain[4] = static_cast<uint8_t>(count);
    std::vector<uint8_t> datagram;
    seal(std::span<const uint8_t>(plain.data(), length), datagram);
    out.push_back(std::move(datagram));
    length = kPlaintextHeader;
    count = 0;
    // Every datagram carries the acknowledgement, so whichever flush comes first settles a pending
    // one.
    ackPending = false;
  };
  auto makeRoom = [&](size_t needed) {
    // The current datagram is closed before a message that would overflow it or exceed
    // `kMaxMessages`, since the count must fit in a single byte.
    if (length + needed > kMaxPlaintext || count == kMaxMessages) flush();
  };

  for (PendingReliable& entry : reliableQueue) {
    // Reliable entries stay queued until acknowledged. Each is sent again once `resendInterval`
    // has passed since its last send.
    if (entry.lastSent >= 0.0 && now - entry.lastSent < resendInterval) continue;
    entry.lastSent = now;
    makeRoom(kReliableOverhead + entry.payload.size());
    uint8_t* at = plain.data() + length;
    at[0] = entry.kind;
    // A reliable entry is laid out as kind, flag 1, a four-byte sequence at offset 2, a two-byte
    // length at 6, then the payload.
    at[1] = 1;
    storeU32(at + 2, entry.sequence);
    storeU16(at + 6, static_cast<uint16_t>(entry.payload.size()));
    std::copy(entry.payload.begin(), entry.payload.end(), at + kReliableOverhead);
    length += kReliableOverhead + entry.payload.size();
    ++count;
  }
  for (const ChannelMessage& message : unreliableQueue) {
    makeRoom(kUnreliableOverhead + message.payload.size());
    uint8_t* at = plain.data() + length;
    at[0] = message.kind;
    // An unreliable entry has no sequence: kind, flag 0, a two-byte length at offset 2, then the
    // payload.
    at[1] = 0;
    storeU16(at + 2, static_cast<uint16_t>(message.payload.size()));
    std::copy(message.payload.begin(), message.payload.end(), at + kUnreliableOverhead);
    length += kUnreliableOverhead + message.payload.size();
    ++count;
  }
  // Unreliable messages are sent once and dropped, whether or not they arrive.
  unreliableQueue.clear();
  // A datagram with no messages still goes out when a reliable message arrived since the last
  // send, so the peer gets its acknowledgement.
  if (count != 0 || ackPending) flush();
  return out;
}

bool UdpChannel::seal(std::span<const uint8_t> plaintext, std::vector<uint8_t>& datagram) {
  if (plaintext.size() > kMaxPlaintext) return false;
  datagram.assign(plaintext.size() + kMinDatagram, 0);
  // The session id and counter form the header, which is authenticated but not encrypted; the
  // ciphertext and tag follow it.
  storeU32(datagram.data(), sessionId);
  // The counter is raised before use, so the first datagram carries 1, and `unseal` refuses 0.
  ++sendCounter;
  storeU64(datagram.data() + 4, sendCounter);
  const auto nonce = makeNonce(direction, sendCounter);
  unsigned long long sealedLength = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(datagram.data() + kHeaderSize, &sealedLength, plaintext.data(),
                                             plaintext.size(), datagram.data(), kHeaderSize, nullptr,
                                             nonce.data(), key.data());
  return true;
}

bool UdpChannel::unseal(const uint8_t* data, size_t length, std::vector<uint8_t>& plaintext) {
  // Size and session id are checked before any decryption is spent on the datagram.
  if (length < kMinDatagram || length > kMaxDatagram || loadU32(data) != sessionId) return false;
  const uint64_t counter = loadU64(data + 4);
  if (counter == 0) return false;
  // With `highestReceived` at 100, counter 98 has age 2 and passes only if bit 2 is clear; counter
  // 36 has age 64 and is refused.
  if (counter <= highestReceived) {
    const uint64_t age = highestReceived - counter;
    if (age >= kReplayWindow || (replayMask >> age & 1u) != 0) return false;
  }
  // The peer sealed with the other direction byte, so its nonce is rebuilt with that byte.
  const auto nonce = makeNonce(direction == 0 ? 1 : 0, counter);
  std::vector<uint8_t> opened(length - kMinDatagram);
  unsigned long long openedLength = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(opened.data(), &openedLength, nullptr, data + kHeaderSize,
                                                 length - kHeaderSize, data, kHeaderSize, nonce.data(),
                                                 key.data()) != 0) {
    return false;
  }
  // The window moves only after authentication succeeds, so a forged counter cannot push it
  // forward. Going from 100 to 103 shifts the mask by 3, which puts 100 at bit 3.
  if (counter > highestReceived) {
    const uint64_t shift = counter - highestReceived;
    replayMask = shift >= kReplayWindow ? 1u : (replayMask << shift | 1u);
    highestReceived = counter;
  } else {
    replayMask |= uint64_t{1} << (highestReceived - counter);
  }
  plaintext = std::move(opened);
  return true;
}

bool UdpChannel::receive(const uint8_t* data, size_t length, double, std::vector<ChannelMessage>& out) {
  std::vector<uint8_t> plain;
  if (!unseal(data, length, plain) || plain.size() < kPlaintextHeader) return false;

  const uint32_t ack = loadU32(plain.data());
  // Acknowledgement is cumulative, and the queue is in sequence order. The signed difference
  // handles wrap: sequence 0xFFFFFFFF against ack 2 gives -3, so the entry is dropped.
  while (!reliableQueue.empty() && static_cast<int32_t>(reliableQueue.front().sequence - ack) <= 0) {
    reliableQueue.pop_front();
  }

  // The count comes from the sender. Parsing stops at the first truncated message, and the
  // messages read before it are kept.
  const size_t count = plain[4];
  size_t at = kPlaintextHeader;
  auto remains = [&](size_t bytes) { return plain.size() - at >= bytes; };
  for (size_t i = 0; i < count; ++i) {
    if (!remains(2)) break;
    ChannelMessage message;
    message.kind = plain[at];
    message.reliable = plain[at + 1] != 0;
    at += 2;
    uint32_t sequence = 0;
    if (message.reliable) {
      if (!remains(4)) break;
      sequence = loadU32(plain.data() + at);
      at += 4;
    }
    if (!remains(2)) break;
    const size_t payloadLength = loadU16(plain.data() + at);
    at += 2;
    if (!remains(payloadLength)) break;
    message.payload.assign(plain.begin() + static_cast<std::ptrdiff_t>(at),
                           plain.begin() + static_cast<std::ptrdiff_t>(at + payloadLength));
    at += payloadLength;

    if (!message.reliable) {
      out.push_back(std::move(message));
      continue;
    }
    // Even a duplicate asks for an acknowledgement, since a repeat suggests the peer missed the
    // last one.
    ackPending = true;
    // A sequence at or behind `lastDelivered` was already delivered and is dropped.
    if (static_cast<int32_t>(sequence - lastDelivered) <= 0) continue;
    if (sequence == lastDelivered + 1) {
      out.push_back(std::move(message));
      ++lastDelivered;
      // After the in-order message, any held messages that now follow on without a gap are
      // delivered too.
      for (auto next = earlyMessages.find(lastDelivered + 1); next != earlyMessages.end();
           next = earlyMessages.find(lastDelivered + 1)) {
        out.push_back(std::move(next->second));
        earlyMessages.erase(next);
        ++lastDelivered;
      }
    } else if (earlyMessages.size() < earlyLimit && sequence - lastDelivered <= earlyLimit) {
      earlyMessages.emplace(sequence, std::move(message));  // keeps a copy already held
    }
  }
  // True means the datagram authenticated, even when its messages were cut short.
  return true;
}

}  // namespace ve
