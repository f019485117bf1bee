// Short records that claim the largest counts their lists allow must fail as short reads without
// first reserving room for every claimed element.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dat/dat_error.hpp"
#include "dat/gfx_obj.hpp"
#include "dat/setup_animation.hpp"
#include "dat/ui_layout.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/record_writers.hpp"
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
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace ve {
namespace {

using test::ByteWriter;
using test::thrownMessage;

// While it runs: the largest single heap block requested, and the most the live heap grew
// (AddressSanitizer's allocation hooks).
class HeapUse {
 public:
  struct Use {
    size_t largest = 0;
    int64_t peakGrowth = 0;
  };

  static bool available() {
#ifdef VE_HEAP_HOOKS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
#else
    return false;
#endif
  }
  static Use during(const std::function<void()>& f) {
    largest_ = 0;
    live_ = 0;
    peak_ = 0;
    watching_ = true;
    f();
    watching_ = false;
    return {largest_, peak_};
  }

 private:
  static void onMalloc(const volatile void*, size_t size) {
    if (!watching_) return;
    largest_ = std::max<size_t>(largest_, size);
    live_ += static_cast<int64_t>(size);
    peak_ = std::max<int64_t>(peak_, live_);
  }
  static void onFree(const volatile void* p) {
#ifdef VE_HEAP_HOOKS
    if (watching_ && p) live_ -= static_cast<int64_t>(__sanitizer_get_allocated_size(p));
#else
    (void)p;
#endif
  }

  static inline std::atomic<bool> watching_{false};
  static inline std::atomic<size_t> largest_{0};
  static inline std::atomic<int64_t> live_{0};
  static inline std::atomic<int64_t> peak_{0};
};

TEST(RecordAllocation, ClaimedCountsReserveOnlyWhatTheRecordCanHold) {
  if (!HeapUse::available()) GTEST_SKIP() << "needs AddressSanitizer's allocation hooks";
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
    const size_t largest =
        HeapUse::during([&] { error = thrownMessage<DatError>([&] { c.parse(c.bytes); }); }).largest;
    EXPECT_EQ(error.rfind("read past end", 0), 0u) << c.name << ": " << error;
    EXPECT_LE(largest, 32 * c.bytes.size()) << c.name;
  }
}

// Nested lists may not each reserve for the whole rest of the record: elements nested 33 deep that
// claim 255 children each, and arrays nested 17 deep that claim all they can, stop with their
// nesting error while the heap stays within what the parsers' fuzz targets allow (32 times the
// record plus 64 KiB).
TEST(RecordAllocation, NestedLayoutListsStayWithinTheRecordBound) {
  if (!HeapUse::available()) GTEST_SKIP() << "needs AddressSanitizer's allocation hooks";
  const std::vector<uint8_t> masterBytes = test::masterPropertyRecord({}, {{17, 17}});
  DatReader masterReader(masterBytes);
  const MasterPropertyTable master = readMasterProperty(masterReader);
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {test::deepLayoutRecord(false, 16 * 1024), "element nesting too deep"},
      {test::deepLayoutRecord(true, 128 * 1024), "property nesting too deep"}};
  for (const auto& [bytes, expected] : cases) {
    std::string error;
    const HeapUse::Use use = HeapUse::during([&] {
      error = thrownMessage<DatError>([&] {
        DatReader r(bytes);
        readUiLayout(r, master);
      });
    });
    EXPECT_EQ(error, expected);
    EXPECT_LE(use.peakGrowth, static_cast<int64_t>(32 * bytes.size() + 64 * 1024)) << expected;
  }
}

}  // namespace
}  // namespace ve
