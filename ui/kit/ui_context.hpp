#pragma once
// UiContext: what every legacy-look screen shares: the four legacy fonts, the UI scale (the
// shell sets it each frame to the viewport height / `kDesignHeight`) and the cache of legacy UI images as
// Dear ImGui textures. Its drawing kit turns legacy bitmaps into panels, three-slice buttons,
// capped HUD bars and item slots. Colours are packed in Dear ImGui's order (0xAABBGGRR).
#include <imgui.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ve {

class DatCache;
class Renderer;

// An image of the UI cache; a texture id of 0 is an image that is not available (remembered).
struct UiImageEntry {
  uint64_t textureId = 0;
  float width = 0.0f;
  float height = 0.0f;
};

struct UiImageSize {
  float width = 0.0f;
  float height = 0.0f;
};

// Legacy UI art the kit draws.
namespace uiart {
inline constexpr uint32_t kPanelTop = 0x060074BF;
inline constexpr uint32_t kPanelLeft = 0x060074C0;
inline constexpr uint32_t kPanelBottom = 0x060074C1;
inline constexpr uint32_t kPanelRight = 0x060074C2;
inline constexpr uint32_t kPanelTopLeft = 0x060074C3;
inline constexpr uint32_t kPanelTopRight = 0x060074C4;
inline constexpr uint32_t kPanelBottomLeft = 0x060074C5;
inline constexpr uint32_t kPanelBottomRight = 0x060074C6;
inline constexpr uint32_t kButtonNormal = 0x06004C4C;
inline constexpr uint32_t kButtonHovered = 0x06004C4D;
inline constexpr uint32_t kButtonPressed = 0x06004C4E;
inline constexpr uint32_t kItemSlot = 0x0600109A;
// Vital bars: {left cap, middle, right cap} per kind, background then fill; kind 2 is also the
// experience bar.
inline constexpr uint32_t kVitalBackground[3][3] = {
    {0x0600747E, 0x0600747F, 0x06007480}, {0x06007484, 0x06007485, 0x06007486}, {0x0600748A, 0x0600748B, 0x0600748C}};
inline constexpr uint32_t kVitalFill[3][3] = {
    {0x06007481, 0x06007482, 0x06007483}, {0x06007487, 0x06007488, 0x06007489}, {0x0600748D, 0x0600748E, 0x0600748F}};
inline constexpr uint32_t kVitalIcon[3] = {0x06007491, 0x06007493, 0x06007495};
}  // namespace uiart

// Colours every screen shares.
namespace uicolour {
inline constexpr ImU32 kWhite = 0xFFFFFFFF;
inline constexpr ImU32 kPanelFill = 0xE40A0C10;
inline constexpr ImU32 kGold = 0xFF78D6FF;  // titles, names and figures drawn on panels
inline constexpr ImU32 kPale = 0xFFD8ECF4;
inline constexpr ImU32 kHintText = 0xFFBED2DC;  // hints, clocks and the boards' record lines
inline constexpr ImU32 kBotName = 0xFF8CA0AA;  // a bot filler's name on the opponent boards
// Opponent board rows: within the player's level band, and the rest.
inline constexpr ImU32 kBoardRowInBand = 0xC8143446;
inline constexpr ImU32 kBoardRowOutOfBand = 0xA0101C28;
inline constexpr ImU32 kDisabledTint = 0xFF787878;
inline constexpr ImU32 kDisabledText = 0xFF788C96;
inline const ImVec4 kHeading(1.0f, 0.86f, 0.45f, 1.0f);
inline const ImVec4 kLabel(1.0f, 0.84f, 0.47f, 1.0f);
inline const ImVec4 kDim(0.62f, 0.56f, 0.46f, 1.0f);
}  // namespace uicolour

// Screens are laid out in pixels of a window this high; the UI scale is the real height over it.
inline constexpr float kDesignHeight = 900.0f;

struct UiContext {
  ImFont* bodyFont = nullptr;   // 0x40000009, 16 px, outlined
  ImFont* smallFont = nullptr;  // 0x40000008, 14 px, outlined
  ImFont* titleFont = nullptr;  // 0x4000000F, 30 px, outlined
  ImFont* plainFont = nullptr;  // 0x40000009, 16 px, plain
  float bodySize = 16.0f;
  float smallSize = 14.0f;
  float titleSize = 30.0f;
  DatCache* cache = nullptr;
  Renderer* renderer = nullptr;
  float scale = 1.0f;
  std::unordered_map<uint32_t, UiImageEntry> images;

  // Binds the cache and the renderer and tries two of the kit's images; true when both loaded.
  bool init(DatCache& datCache, Renderer& gpu);

  // Images (ui_images.cpp): loaded on first use, failures remembered.
  uint64_t texture(uint32_t imageId);
  UiImageSize imageSize(uint32_t imageId);
  std::vector<uint32_t> loadedImageIds() const;

  // The kit (ui_kit.cpp).
  void drawImage(ImDrawList* drawList, uint32_t imageId, ImVec2 min, ImVec2 max, ImU32 colour);
  void drawTiled(ImDrawList* drawList, uint32_t imageId, ImVec2 min, ImVec2 max, ImU32 colour);
  void drawPanel(ImDrawList* drawList, ImVec2 min, ImVec2 max, ImU32 fillColour);
  void drawBar(ImDrawList* drawList, const uint32_t ids[3], ImVec2 min, ImVec2 max, ImU32 colour);
  void drawVitalBar(ImDrawList* drawList, uint8_t kind, ImVec2 pos, float width, float fraction, const char* text);
  void drawXpBar(ImDrawList* drawList, ImVec2 pos, float width, float fraction);
  void drawItemSlot(ImDrawList* drawList, ImVec2 pos, float size, uint32_t iconId, bool highlighted,
                    ImU32 iconColour);
  bool button(const char* id, const char* label, ImVec2 size, bool enabled);
  bool beginPanel(const char* name, ImVec2 pos, ImVec2 size, ImVec2 pivot, ImGuiWindowFlags flags);
  // A heading line: the title font at its size, in the heading colour.
  void heading(const char* text) const;
};

// Text in a font (null: Dear ImGui's current font) at a pixel size; wrapWidth 0 does not wrap.
// The position is rounded down to whole pixels.
void drawTextAt(ImDrawList* drawList, ImFont* font, float size, ImVec2 pos, ImU32 colour, const char* text,
                float wrapWidth = 0.0f);
ImVec2 measureText(ImFont* font, float size, const char* text, float wrapWidth = 0.0f);
// The text as it fits in `width` pixels on one line: whole, or cut at a whole character and
// ended with "..."; empty when not even that fits.
std::string fitText(ImFont* font, float size, const std::string& text, float width);
// Centred on a point, the top-left corner rounded down.
void drawTextCentered(ImDrawList* drawList, ImFont* font, float size, ImVec2 centre, ImU32 colour, const char* text);
// Wrapped at `wrapWidth`, each line centred on centre.x and the block on centre.y; a text that
// fits on one line is drawn as drawTextCentered draws it.
void drawTextCenteredWrapped(ImDrawList* drawList, ImFont* font, float size, ImVec2 centre, float wrapWidth,
                             ImU32 colour, const char* text);

// How many cells `cell` wide, `gap` apart, fit whole in `width`: at least one.
int32_t gridColumns(float width, float cell, float gap);

// Pushes a font (null: keep the current one) so that it shows at this many pixels: Dear ImGui
// multiplies pushed sizes by the style's main font scale, which already carries the UI scale.
void pushFontPixels(ImFont* font, float pixels);

// The legacy colour theme over Dear ImGui's dark style.
void applyUiTheme(ImGuiStyle& style);

}  // namespace ve
