// The Pit link's per-datagram cost: sealing, packing messages into a sealed datagram, and
// opening and unpacking one, for a small state message and a full datagram.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "net/udp_channel.hpp"

namespace ve {
namespace {

SessionKey benchKey() {
  SessionKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
  return key;
}

void BM_Seal(benchmark::State& state) {
  UdpChannel channel(1, benchKey());
  const std::vector<uint8_t> plaintext(static_cast<size_t>(state.range(0)), 0x5A);
  std::vector<uint8_t> datagram;
  for (auto _ : state) {
    channel.seal(plaintext, datagram);
    benchmark::DoNotOptimize(datagram.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// One unreliable message whose payload fills the plaintext to the given size.
void BM_PackAndSeal(benchmark::State& state) {
  UdpChannel channel(1, benchKey());
  const size_t payload =
      static_cast<size_t>(state.range(0)) - UdpChannel::kPlaintextHeader - UdpChannel::kUnreliableOverhead;
  for (auto _ : state) {
    channel.queueUnreliable(12, std::vector<uint8_t>(payload, 0x33));
    auto datagrams = channel.collectOutgoing(0.0);
    benchmark::DoNotOptimize(datagrams.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Opening and unpacking: datagrams are sealed beforehand, each with a counter of its own.
void BM_UnsealAndReceive(benchmark::State& state) {
  UdpChannel server(1, benchKey());
  server.direction = 1;
  const size_t payload =
      static_cast<size_t>(state.range(0)) - UdpChannel::kPlaintextHeader - UdpChannel::kUnreliableOverhead;
  std::vector<std::vector<uint8_t>> datagrams;
  for (int i = 0; i < 1024; ++i) {
    server.queueUnreliable(15, std::vector<uint8_t>(payload, 0x44));
    datagrams.push_back(server.collectOutgoing(0.0).at(0));
  }
  UdpChannel client(1, benchKey());
  std::vector<ChannelMessage> delivered;
  size_t next = 0;
  for (auto _ : state) {
    if (next == datagrams.size()) {
      next = 0;
      client.highestReceived = 0;  // lets the same counters in again
      client.replayMask = 0;
    }
    delivered.clear();
    const std::vector<uint8_t>& datagram = datagrams[next++];
    if (!client.receive(datagram.data(), datagram.size(), 0.0, delivered)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(delivered.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Seal)->Arg(100)->Arg(1172);
BENCHMARK(BM_PackAndSeal)->Arg(100)->Arg(1172);
BENCHMARK(BM_UnsealAndReceive)->Arg(100)->Arg(1172);

}  // namespace
}  // namespace ve
