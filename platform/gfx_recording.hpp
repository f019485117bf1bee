#pragma once
// The recording back end's log: what the last frames handed to the GPU would have been, for
// tests that check views, states, scissors and budgets without a window.
#include <map>
#include <string>
#include <vector>

#include "platform/gfx_frame.hpp"

namespace ve::gfx {

struct RecordedTexture {
  TextureDesc desc;
  std::vector<uint8_t> pixels;  // layer 0, mip 0
  uint32_t updates = 0;
};

struct RecordingLog {
  uint32_t frames = 0;
  Frame lastFrame;  // the last executed frame, draws in execution order
  uint32_t resets = 0;
  std::map<uint16_t, RecordedTexture> textures;  // live ones
  std::map<uint16_t, std::string> uniforms;      // live ones, by name
  uint32_t liveVertexBuffers = 0;
  uint32_t liveIndexBuffers = 0;
  uint32_t livePrograms = 0;
};

// The log of the running (or last) recording back end.
const RecordingLog& recording();

// What the recording back end returns as the back buffer: every touched view's colour clear
// painted into its rectangle in view order, bottom row first (BGRA).
std::vector<uint8_t> paintClears(const Frame& frame);

}  // namespace ve::gfx
