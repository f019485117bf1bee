// Short records that claim the largest counts their lists allow must fail as short reads without
// first reserving room for every claimed element.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "dat/dat_error.hpp"
#include "dat/gfx_obj.hpp"
#include "dat/setup_animation.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/thrown.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VE_HEAP_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VE_HEAP_HOOKS 1
#endif

#ifdef VE_HEAP_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace ve {
namespace {

using test::ByteWriter;
using test::thrownMessage;

// The largest single heap block requested while it runs (AddressSanitizer's allocation hooks).
class LargestBlock {
 public:
  static bool available() {
#ifdef VE_HEAP_HOOKS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
#else
    return false;
#endif
  }
  static size_t during(const std::function<void()>& f) {
    largest_ = 0;
    watching_ = true;
    f();
    watching_ = false;
    return largest_;
  }

 private:
  static void onMalloc(const volatile void*, size_t size) {
    if (watching_) largest_ = std::max<size_t>(largest_, size);
  }
  static void onFree(const volatile void*) {}

  static inline std::atomic<bool> watching_{false};
  static inline std::atomic<size_t> largest_{0};
};

TEST(RecordAllocation, ClaimedCountsReserveOnlyWhatTheRecordCanHold) {
  if (!LargestBlock::available()) GTEST_SKIP() << "needs AddressSanitizer's allocation hooks";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::function<void(const std::vector<uint8_t>&)> parse;
  };
  const Case cases[] = {
      {"animation frames", ByteWriter().u32(0x03000001).u32(0).u32(0).u32(0x10000).pad(12).take(),
       [](const auto& b) { readAnimation(b); }},
      {"gfx vertices", ByteWriter().u32(0x01000001).u32(0).packedU32(0).u32(1).u32(0x10000).pad(12).take(),
       [](const auto& b) { readGfxObj(b); }},
      {"gfx polygons",
       ByteWriter().u32(0x01000001).u32(2).packedU32(0).u32(1).u32(0).pad(12).packedU32(0x10000).pad(12).take(),
       [](const auto& b) { readGfxObj(b); }},
  };
  for (const Case& c : cases) {
    std::string error;
    const size_t largest = LargestBlock::during([&] { error = thrownMessage<DatError>([&] { c.parse(c.bytes); }); });
    EXPECT_EQ(error.rfind("read past end", 0), 0u) << c.name << ": " << error;
    EXPECT_LE(largest, 32 * c.bytes.size()) << c.name;
  }
}

}  // namespace
}  // namespace ve
