// The screenshot callback: BGRA rows in, an RGBA PNG out, read back with stb_image.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/gfx.hpp"
#include "render/renderer.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::Png;
using test::readPng;

// Two rows of two pixels, top row first: (red, green) over (blue, white), alpha 0 throughout.
// Rows are 12 bytes apart (4 bytes of padding), in BGRA.
std::vector<uint8_t> rows(bool bottomFirst) {
  // Each pixel is four BGRA bytes, so red is 0,0,255 and green is 0,255,0, both with alpha 0. The
  // trailing 0xEE bytes are row padding, because the 12-byte stride is larger than 2 pixels × 4
  // bytes; the callback must skip them.
  const std::vector<uint8_t> top{0, 0, 255, 0, 0, 255, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  const std::vector<uint8_t> bottom{255, 0, 0, 0, 255, 255, 255, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  // With bottomFirst the bottom row is stored first, which is the layout a y-flipped back buffer
  // hands over.
  std::vector<uint8_t> out = bottomFirst ? bottom : top;
  const auto& second = bottomFirst ? top : bottom;
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

TEST(Screenshot, WritesTopDownRgbaWithOpaqueAlphaWhicheverWayTheRowsCome) {
  test::TempFolder folder;
  // Sixteen bytes for 2×2 RGBA pixels, top row first: red, green, blue, white. The padding is
  // dropped, channels are swapped to RGB order and alpha is forced to 255.
  const std::vector<uint8_t> expected{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // Both row orders must produce the same top-down image, so the flip flag passed on is what tells
  // them apart.
  for (bool yflip : {false, true}) {
    Renderer::ScreenshotCallback callback;
    callback.pending = true;
    const auto path = folder / (yflip ? "flipped.png" : "straight.png");
    const std::vector<uint8_t> data = rows(yflip);
    callback.screenShot(path.c_str(), 2, 2, 12, data.data(), static_cast<uint32_t>(data.size()), yflip);
    // A successful write clears pending, records the path and leaves lastError empty.
    EXPECT_FALSE(callback.pending);
    EXPECT_EQ(callback.lastPath, path.string());
    EXPECT_TRUE(callback.lastError.empty());
    const Png png = readPng(path);
    EXPECT_EQ(png.width, 2);
    EXPECT_EQ(png.height, 2);
    EXPECT_EQ(png.rgba, expected) << "yflip " << yflip;
  }
}

// Files of this process may grow to `bytes` while the callback writes.
void writeWithFileSizeLimit(Renderer::ScreenshotCallback& callback, const std::filesystem::path& path,
                            uint32_t height, rlim_t bytes) {
  const std::vector<uint8_t> data = rows(true);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of killing the
  // test process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  // The soft limit may not exceed the hard limit, so the min keeps setrlimit from failing; with
  // RLIM_INFINITY this leaves the soft limit at the hard one.
  const rlimit small{std::min(bytes, limit.rlim_max), limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  callback.screenShot(path.c_str(), 2, height, 12, data.data(), static_cast<uint32_t>(data.size()), true);
  // The limit and the signal handler are restored right after the write, so later files of the
  // process are not cut short.
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previousHandler);
}

TEST(Screenshot, OneThatCannotBeWrittenLeavesNoFileButEndsTheWait) {
  struct Case {
    const char* path;
    uint32_t height;
    rlim_t fileSizeLimit;
    const char* error;
  };
  // Each case must fail, end the wait, keep the earlier path and leave no file at the target.
  const Case cases[] = {
      {"missing/shot.png", 2, RLIM_INFINITY, "No such file or directory"},
      {"cut.png", 2, 16, "File too large"},  // the PNG does not fit: the cut-off file is taken away
      {"short.png", 3, RLIM_INFINITY, "the back buffer could not be encoded"},  // rows for two lines only
  };
  test::TempFolder folder;
  for (const Case& c : cases) {
    Renderer::ScreenshotCallback callback;
    // Preset so the test can show that a failed write does not overwrite the last good path.
    callback.lastPath = "earlier.png";
    callback.pending = true;
    const auto path = folder / c.path;
    // For the last case a height of 3 rows needs 36 bytes at this stride, but only 24 are passed.
    writeWithFileSizeLimit(callback, path, c.height, c.fileSizeLimit);
    EXPECT_FALSE(callback.pending) << c.path;
    EXPECT_EQ(callback.lastPath, "earlier.png") << c.path;
    EXPECT_EQ(callback.lastError, c.error) << c.path;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.path;
  }
}

TEST(Screenshot, AFifoWithoutAReaderEndsTheWaitAtOnce) {
  test::TempFolder folder;
  const auto fifo = folder / "shot.png";
  test::makeFifo(fifo);
  Renderer::ScreenshotCallback callback;
  callback.pending = true;
  const std::vector<uint8_t> data = rows(false);
  // A FIFO with no reader must neither block the callback nor be replaced; the expected text is
  // the ENXIO message that a non-blocking write-only open of such a FIFO yields.
  EXPECT_TRUE(test::returnsWithoutBlocking(fifo, [&] {
    callback.screenShot(fifo.c_str(), 2, 2, 12, data.data(), static_cast<uint32_t>(data.size()), false);
  }));
  EXPECT_FALSE(callback.pending);
  EXPECT_EQ(callback.lastError, "No such device or address");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(Screenshot, ABackBufferThatCouldNotBeReadEndsTheWaitWithAReason) {
  // The graphics layer hands over no pixels when the back buffer is too large to hold in memory.
  test::TempFolder folder;
  Renderer::ScreenshotCallback callback;
  callback.pending = true;
  const auto path = folder / "huge.png";
  // A null pointer with size 0 is how an unreadable back buffer arrives; 65536 × 65536 × 4 bytes
  // is 16 GiB.
  callback.screenShot(path.c_str(), 65536, 65536, 65536 * 4, nullptr, 0, true);
  EXPECT_FALSE(callback.pending);
  EXPECT_EQ(callback.lastError, "the 65536x65536 back buffer could not be read");
  // lastPath starts empty here, and a failure leaves it so.
  EXPECT_TRUE(callback.lastPath.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Screenshot, ARequestedFrameArrivesAsAPngOfTheBackBuffer) {
  test::TempFolder folder;
  Renderer renderer;
  // The recording backend needs no window, which is why the window arguments are null.
  ASSERT_TRUE(renderer.init(nullptr, 40, 30, nullptr, gfx::BackendType::Recording));
  // The clear colour 0x15100CFF is packed as RGBA, so the first pixel of the PNG must read 15 10
  // 0C FF.
  renderer.beginFrame(CameraRig{}, 0x15100CFF);
  renderer.callback->pending = true;
  const auto path = folder / "shot.png";
  gfx::requestScreenShot(path.c_str());
  // The screenshot is taken while this frame is processed, so pending is already cleared when
  // frame() returns.
  gfx::frame();
  EXPECT_FALSE(renderer.callback->pending);
  const Png png = readPng(path);
  ASSERT_EQ(png.width, 40);
  ASSERT_EQ(png.height, 30);
  EXPECT_EQ(std::vector<uint8_t>(png.rgba.begin(), png.rgba.begin() + 4),
            (std::vector<uint8_t>{0x15, 0x10, 0x0C, 0xFF}));
}

}  // namespace
}  // namespace ve
