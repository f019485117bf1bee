#pragma once
// A fixture for UI tests: legacy archives the test fills (images, fonts, UI records), opened
// like the game opens them, a renderer on the recording back end for UI textures, a headless
// Dear ImGui context and a UiContext bound to both.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "dat/texture_decoding.hpp"
#include "render/renderer.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/temp_folder.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve::test {

// An A8R8G8B8 RenderSurface filled with one ARGB colour.
inline Bytes solidImage(int32_t width, int32_t height, uint32_t argb) {
  RenderSurface s;
  s.width = width;
  s.height = height;
  s.format = PixelFormat::kA8R8G8B8;
  for (int32_t i = 0; i < width * height; ++i) {
    for (int shift = 0; shift < 32; shift += 8) s.data.push_back(static_cast<uint8_t>(argb >> shift));
  }
  return renderSurfaceRecord(s);
}

// Coverage values as an A8R8G8B8 surface whose red byte is the coverage.
inline Bytes coverageImage(int32_t width, int32_t height, const std::vector<uint8_t>& coverage) {
  RenderSurface s;
  s.width = width;
  s.height = height;
  s.format = PixelFormat::kA8R8G8B8;
  for (const uint8_t c : coverage) {
    s.data.push_back(0);
    s.data.push_back(0);
    s.data.push_back(c);
    s.data.push_back(255);
  }
  return renderSurfaceRecord(s);
}

class UiFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    imgui_.reset();
    renderer_.shutdown();
  }

  // Writes the archives (the local one only when it holds something) and binds everything.
  void open(ImVec2 display = ImVec2(1600, 900)) {
    writeArchiveSet(folder_.path(), {&portal_, nullptr, nullptr, local_.fileCount() ? &local_ : nullptr});
    set_ = std::make_unique<DatSet>(folder_.path());
    cache_ = std::make_unique<DatCache>(set_.get());
    std::string error;
    ASSERT_TRUE(renderer_.init(nullptr, 800, 600, &error, gfx::BackendType::Recording)) << error;
    imgui_ = std::make_unique<ImGuiHarness>(display);
    ui_.init(*cache_, renderer_);
  }

  ImTextureID textureOf(uint32_t imageId) { return static_cast<ImTextureID>(ui_.texture(imageId)); }

  TempFolder folder_;
  ArchiveWriter portal_;
  ArchiveWriter local_;
  std::unique_ptr<DatSet> set_;
  std::unique_ptr<DatCache> cache_;
  Renderer renderer_;
  std::unique_ptr<ImGuiHarness> imgui_;
  UiContext ui_;
};

}  // namespace ve::test
