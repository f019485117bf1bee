#pragma once
// ImGuiHarness: a headless Dear ImGui context for UI tests: a display size, the render back
// end's texture flag with every texture request answered at once, mouse and keyboard input fed
// before a frame, and inspection of what the frame drew (quads with their UVs, clip rectangles,
// textures and colours, and the texts read back from the font atlas's glyphs).
#include <imgui.h>

#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace ve::test {

struct DrawnQuad {
  ImVec2 min;
  ImVec2 max;
  ImVec2 uvMin;
  ImVec2 uvMax;
  ImU32 colour = 0;          // of the first corner
  ImTextureID texture = 0;   // 0 for the font atlas
  bool fontAtlas = false;
  ImVec4 clip;
};

class ImGuiHarness {
 public:
  explicit ImGuiHarness(ImVec2 display = ImVec2(1600, 900));
  ~ImGuiHarness();
  ImGuiHarness(const ImGuiHarness&) = delete;
  ImGuiHarness& operator=(const ImGuiHarness&) = delete;

  void beginFrame();
  // Renders and answers every texture request (textures are then ready, with ids from 1000 up).
  void endFrame();
  void frame(const std::function<void()>& draw);
  // A window covering the display without padding or background, for drawing kit items into.
  void canvasFrame(const std::function<void(ImDrawList*)>& draw);

  // Input, seen by the next frame.
  void mouseTo(ImVec2 pos);
  void mouseButton(bool down);
  void key(ImGuiKey key, bool down);
  void typeText(const char* text);
  // Moves to pos, presses in the next frame and releases in the one after; draw runs in all three.
  void click(ImVec2 pos, const std::function<void()>& draw);

  ImDrawData* drawData() const;
  // Every draw list of the last frame with at least one vertex.
  std::vector<const ImDrawList*> lists() const;
  ImGuiContext* context() const { return context_; }

 private:
  ImGuiContext* context_ = nullptr;
  ImTextureID nextTexture_ = 1000;
};

// Quads (two triangles over four corners, as images, filled rectangles and glyphs are drawn) of
// a list in draw order; other shapes are left out.
std::vector<DrawnQuad> quadsOf(const ImDrawList& list);
std::vector<DrawnQuad> quadsOf(const std::vector<const ImDrawList*>& lists);
// Quads drawn with a texture id (images, not glyphs or plain fills).
std::vector<DrawnQuad> imageQuads(const std::vector<DrawnQuad>& quads, ImTextureID texture);
// The quads as the render back end draws them: the glyphs of the font atlas placed on whole
// pixels by its snapGlyphQuads (display pixels being framebuffer pixels), the rest as they are.
// (The harness's users link the render library through the screens they test.)
std::vector<DrawnQuad> asDrawn(const std::vector<DrawnQuad>& quads);
// The white ink of the glyph quads among `quads` as the back end draws them: white level times
// alpha (0..1) per pixel, read at the pixel's centre through the atlas's linear filter, the most of
// any quad there; a dark outline is not ink.
struct InkImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<float> ink;
  float at(int x, int y) const;  // 0 outside
};
InkImage drawnInk(const std::vector<DrawnQuad>& quads);
// The box (x0, y0, x1, y1) of the pixels of drawnInk(quads) at least half inked. None when no
// quad shows any.
std::optional<ImVec4> inkBox(const std::vector<DrawnQuad>& quads);
// The characters of the glyph quads of a list, in draw order, found by their atlas UVs.
std::string drawnText(const ImDrawList& list);
std::string drawnText(const std::vector<const ImDrawList*>& lists);
// The box (x0, y0, x1, y1) of every vertex drawn in exactly this colour (a line, a widget's
// face); None when there is none.
std::optional<ImVec4> colourBox(const std::vector<const ImDrawList*>& lists, ImU32 colour);
// The glyph quads of the first drawn run of a text (blanks are not drawn and not matched);
// `skip` passes over that many earlier runs. Empty when the text was not drawn.
std::vector<DrawnQuad> textQuads(const std::vector<const ImDrawList*>& lists, std::string_view text,
                                 int skip = 0);
// The centre of the first drawn run of a text's glyphs (blanks are not drawn and not matched),
// for clicking a labelled widget; `skip` passes over that many earlier runs. None when the text
// was not drawn.
std::optional<ImVec2> textCentre(const std::vector<const ImDrawList*>& lists, std::string_view text, int skip = 0);

}  // namespace ve::test
