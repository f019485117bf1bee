/*
 * Runs the appearance page of character creation: it works out what the selected row edits, steps
 * a row's option with its arrows, and each frame paints the legacy layout and then places buttons
 * over it. appearanceRowEdit maps the sheet and the selected row to pointers into
 * state.appearance, plus the size of the colour list and a swatch part number. drawAppearanceTab
 * reads that once per frame. It uses it to hide unused swatches and the shade slider, to draw the
 * swatch colours and the selection ring, and to write clicks back through those pointers. Every
 * option change ends in clampAppearance, which brings the indices back into the current gender's
 * table sizes.
 */
#include "ui/characters/char_appearance_page.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/saturating_cast.hpp"
#include "ui/characters/char_creation_screen.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/legacy_screen.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

namespace {

// A step below the first option lands on the last; past the last, the clamp wraps to 0.
void stepChoice(int32_t& value, int32_t step, size_t count) {
  value += step;
  // With count 0 this yields -1, which clampAppearance's wrapChoice later turns into 0.
  if (value < 0) value = static_cast<int32_t>(count) - 1;
}

}  // namespace

// Returns the empty edit (no colour, no shade, part -1) when there is no gender table. On the face
// sheet only rows 0, 1 and 4 edit anything; rows 2 and 3 get the empty edit. The clothes sheet
// clamps the row first, so an out-of-range row such as 7 edits footwear. The part number is what
// swatchColors is asked for when the page draws.
AppearanceRowEdit appearanceRowEdit(CharGenState& state, const SexCG* sex) {
  if (!sex) return {};
  Appearance& a = state.appearance;
  const auto colours = [](const std::vector<uint32_t>& list) { return static_cast<int32_t>(list.size()); };
  if (state.faceSheet) {
    switch (state.appearanceRow) {
      case 0: return {&a.hairColor, colours(sex->hairColors), &a.hairShade, 0};
      case 1: return {&a.eyeColor, colours(sex->eyeColors), nullptr, 1};
      case 4: return {nullptr, 0, &a.skinShade, -1};
      default: return {};
    }
  }
  const int32_t clothing = colours(sex->clothingColors);
  switch (std::clamp(state.appearanceRow, 0, kClothesRows - 1)) {
    case 0: return {&a.headgearColor, clothing, &a.headgearShade, 2};
    case 1: return {&a.shirtColor, clothing, &a.shirtShade, 3};
    case 2: return {&a.pantsColor, clothing, &a.pantsShade, 4};
    default: return {&a.footwearColor, clothing, &a.footwearShade, 5};
  }
}

// Does nothing without a gender table or for step 0. Otherwise it also selects the row, so
// pressing an arrow moves the highlight there. Face row 4 moves the skin shade by a tenth, clamped
// to 0..1, so 0.95 plus 0.1 gives 1.0.
void stepAppearanceRow(CharGenState& state, const CharScreenData& data, int32_t row, int32_t step) {
  const SexCG* sex = state.sexCG(data);
  if (!sex || step == 0) return;
  state.appearanceRow = row;
  Appearance& a = state.appearance;
  if (state.faceSheet) {
    switch (row) {
      case 0: stepChoice(a.hair, step, sex->hairStyles.size()); break;
      case 1: stepChoice(a.eyes, step, sex->eyeStrips.size()); break;
      case 2: stepChoice(a.nose, step, sex->noseStrips.size()); break;
      case 3: stepChoice(a.mouth, step, sex->mouthStrips.size()); break;
      case 4: a.skinShade = std::clamp(a.skinShade + static_cast<float>(step) * 0.1f, 0.0f, 1.0f); break;
      default: break;
    }
  } else {
    switch (row) {
      case 0: {
        const int32_t count = static_cast<int32_t>(sex->headgear.size());
        // Headgear runs from -1 (none) to count-1. With 3 items, stepping up from 2 gives -1, and
        // stepping down from -1 gives 2.
        a.headgear += step;
        if (a.headgear < -1) a.headgear = count - 1;
        else if (a.headgear >= count) a.headgear = -1;
        break;
      }
      case 1: stepChoice(a.shirt, step, sex->shirts.size()); break;
      case 2: stepChoice(a.pants, step, sex->pants.size()); break;
      case 3: stepChoice(a.footwear, step, sex->footwear.size()); break;
      default: break;
    }
  }
  // Brings a stepped index back into range; a shirt stepped up to count, for example, goes to 0
  // through wrapChoice's modulo.
  state.clampAppearance(data);
}

// Scans the whole list, so the last exact match wins.
int32_t genderNamed(const Heritage& heritage, const char* name) {
  int32_t found = -1;
  for (size_t i = 0; i < heritage.genders.size(); ++i)
    if (heritage.genders[i].name == name) found = static_cast<int32_t>(i);
  return found;
}

void showFaceSheet(CharGenState& state, bool face) {
  // Keeps the selected row when the sheet is already shown, so clicking the current sheet's button
  // leaves the selection alone.
  if (state.faceSheet == face) return;
  state.faceSheet = face;
  state.appearanceRow = face ? 0 : 1;
}

namespace {

constexpr uint32_t kFemaleButton = 0x100003A7;
constexpr uint32_t kMaleButton = 0x100003A8;
constexpr uint32_t kFaceButton = 0x100003A9;
constexpr uint32_t kClothesButton = 0x100003AA;
constexpr uint32_t kSheetLook = 0x100002E9;
constexpr uint32_t kFacePanel = 0x100003AE;
constexpr uint32_t kClothesPanel = 0x100003B4;
constexpr uint32_t kFaceRowElements[kFaceRows] = {0x100003AF, 0x100003B0, 0x100003B1, 0x100003B2, 0x100003B3};
constexpr uint32_t kClothesRowElements[kClothesRows] = {0x100003B5, 0x100003B6, 0x100003B7, 0x100003B8};
constexpr uint32_t kLeftArrow = 0x1000030A;
constexpr uint32_t kRightArrow = 0x1000030B;
constexpr uint32_t kFirstSwatch = 0x1000030F;
constexpr uint32_t kShadeSlider = 0x10000321;
constexpr uint32_t kPreviewArea = 0x100003BB;

ImVec2 centreOf(const UiRect& rect) { return {(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2}; }

}  // namespace

// Each edge maps to ceil(v*scale - 0.5), the first pixel whose centre lies at or past it, so min
// edges are inclusive and max edges exclusive. For example, x0 10.3 at scale 2 is 20.6, giving
// pixel 21, because pixel 20's centre at 20.5 lies left of it. An x1 of 20.25 is 40.5, giving 40,
// so the last covered pixel is 39.
std::array<int32_t, 4> coveredPixels(const std::array<float, 4>& rect, float scaleX, float scaleY) {
  auto edge = [](float v, float scale) { return saturatingCast<int32_t>(std::ceil(v * scale - 0.5f)); };
  return {edge(rect[0], scaleX), edge(rect[1], scaleY), edge(rect[2], scaleX), edge(rect[3], scaleY)};
}

// Returns without drawing when the creation layout is missing. The painter's inputs (chosen looks,
// hidden elements, colour and offset overrides) are written first. drawChildren then paints, and
// afterwards the extra circles are drawn and buttons read clicks over the rects the screen state
// reports.
void CharGenState::drawAppearanceTab(const CharScreenData& data, ImDrawList* drawList) {
  const UiElement* root = data.catalog->layout(kCreationLayoutId);
  if (!root) return;
  UiScreenState& s = screen;
  const float k = s.scale;
  const SexCG* sex = sexCG(data);
  const Heritage* chosen = heritage(data);
  // These are -1 when the heritage lacks that gender; the matching button is then drawn disabled.
  const int32_t female = chosen ? genderNamed(*chosen, "Female") : -1;
  const int32_t male = chosen ? genderNamed(*chosen, "Male") : -1;

  s.visualStates[uiKey(0, kFemaleButton)] = legacystate::chosen(female == genderIndex);
  s.visualStates[uiKey(0, kMaleButton)] = legacystate::chosen(male == genderIndex);
  s.visualStates[uiKey(kFaceButton, kSheetLook)] = legacystate::chosen(faceSheet);
  s.visualStates[uiKey(kClothesButton, kSheetLook)] = legacystate::chosen(!faceSheet);
  // Hides the panel of the sheet that is not shown.
  s.hidden.insert(uiKey(0, faceSheet ? kClothesPanel : kFacePanel));

  // Captured before any button runs. A Face or Clothes click later in the frame changes faceSheet,
  // and the arrow loop must still use this frame's row list and must not step rows of the sheet no
  // longer shown.
  const bool drawnFace = faceSheet;
  const uint32_t* rows = drawnFace ? kFaceRowElements : kClothesRowElements;
  const int32_t rowCount = drawnFace ? kFaceRows : kClothesRows;
  // The selected row's label is white; the others use the highlight colour.
  for (int32_t r = 0; r < rowCount; ++r)
    s.colourOverrides[uiKey(0, rows[r])] = r == appearanceRow ? uicolour::kWhite : legacycolour::kHighlight;

  const AppearanceRowEdit edit = appearanceRowEdit(*this, sex);
  // At most kMaxSwatches swatch buttons exist. With 12 hair colours only the first 9 show, and the
  // rest of the list cannot be picked here.
  const int32_t swatches = edit.colour ? std::min(edit.colourCount, kMaxSwatches) : 0;
  // The slider knob sits 64 units below its top at shade 0 and at the top at shade 1; a shade of
  // 0.25 moves it down 48.
  if (edit.shade) s.offsets[uiKey(kShadeSlider, 1)] = {0.0f, 64.0f - 64.0f * *edit.shade};
  else s.hidden.insert(uiKey(0, kShadeSlider));
  for (int32_t i = 0; i < kMaxSwatches; ++i)
    if (i >= swatches) s.hidden.insert(uiKey(0, kFirstSwatch + static_cast<uint32_t>(i)));

  data.painter->drawChildren(drawList, *root, s);

  // The preview is drawn over the whole pixels the area's art covers (coveredPixels).
  if (const std::optional<UiRect> preview = s.findRect(uiKey(0, kPreviewArea)))
    previewRect = {preview->x0, preview->y0, preview->x1, preview->y1};

  // data.swatchColors is optional, and the edit must name a swatch part; a colour value of 0
  // leaves that swatch undrawn.
  if (edit.colour && sex && data.swatchColors && edit.part >= 0) {
    const std::vector<uint32_t> colours = data.swatchColors(*sex, edit.part, appearance);
    for (size_t i = 0; i < colours.size() && i < static_cast<size_t>(kMaxSwatches); ++i) {
      const std::optional<UiRect> place = s.findRect(uiKey(0, kFirstSwatch + static_cast<uint32_t>(i)));
      if (!place || colours[i] == 0) continue;
      const ImVec2 centre = centreOf(*place);
      // The fill has a radius of 0.3 of the swatch width and is raised by 2 scaled units; the
      // selection ring below uses 0.55 of the width at the slot's centre.
      drawList->AddCircleFilled({centre.x, centre.y - 2 * k}, 0.3f * (place->x1 - place->x0), colours[i]);
    }
  }
  // The ring is drawn only when the chosen index has a visible swatch, so a choice past the ninth
  // shows no ring.
  if (edit.colour && *edit.colour >= 0 && *edit.colour < swatches) {
    if (const std::optional<UiRect> place = s.findRect(uiKey(0, kFirstSwatch + static_cast<uint32_t>(*edit.colour))))
      drawList->AddCircle(centreOf(*place), 0.55f * (place->x1 - place->x0), legacycolour::kAccent, 0,
                          2.5f * k);
  }

  // Clicking the gender already chosen does nothing. A change re-clamps the appearance because the
  // new gender's tables may be shorter.
  if (legacyButton("##female", uiKey(0, kFemaleButton), s, female >= 0, female == genderIndex) &&
      female != genderIndex) {
    genderIndex = female;
    clampAppearance(data);
  }
  if (legacyButton("##male", uiKey(0, kMaleButton), s, male >= 0, male == genderIndex) && male != genderIndex) {
    genderIndex = male;
    clampAppearance(data);
  }
  if (legacyButton("##face", uiKey(0, kFaceButton), s, true, faceSheet)) showFaceSheet(*this, true);
  if (legacyButton("##clothes", uiKey(0, kClothesButton), s, true, !faceSheet)) showFaceSheet(*this, false);

  for (int32_t r = 0; r < rowCount; ++r) {
    char id[16];
    if (const std::optional<UiRect> rect = s.findRect(uiKey(0, rows[r])); rect && rect->y1 > rect->y0) {
      std::snprintf(id, sizeof id, "##row%d", r);
      ImGui::SetCursorScreenPos({rect->x0, rect->y0});
      // The label area, 80 scaled units wide, selects the row without stepping it; rows with an
      // empty rect get no such area.
      if (ImGui::InvisibleButton(id, {80 * k, rect->y1 - rect->y0})) appearanceRow = r;
    }
    std::snprintf(id, sizeof id, "##l%d", r);
    const bool left = legacyButton(id, uiKey(rows[r], kLeftArrow), s, true, false);
    std::snprintf(id, sizeof id, "##r%d", r);
    const bool right = legacyButton(id, uiKey(rows[r], kRightArrow), s, true, false);
    // Right wins when both arrows fire in the same frame.
    const int32_t step = right ? 1 : left ? -1 : 0;
    if (step != 0 && faceSheet == drawnFace) stepAppearanceRow(*this, data, r, step);
  }

  if (edit.colour) {
    for (int32_t i = 0; i < swatches; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "##sw%d", i);
      // Writes through the pointer taken before the buttons ran. If an arrow moved appearanceRow
      // earlier in this frame, the click still sets the colour of the row that was drawn.
      if (legacyButton(id, uiKey(0, kFirstSwatch + static_cast<uint32_t>(i)), s, true, false)) *edit.colour = i;
    }
  }

  if (edit.shade) {
    if (const std::optional<UiRect> rect = s.findRect(uiKey(0, kShadeSlider));
        rect && rect->x1 > rect->x0 && rect->y1 > rect->y0) {
      ImGui::SetCursorScreenPos({rect->x0, rect->y0});
      ImGui::InvisibleButton("##shade", {rect->x1 - rect->x0, rect->y1 - rect->y0});
      if (ImGui::IsItemActive()) {
        // Maps the pointer's height to 0..1 inside a 10-unit top margin and an 11-unit bottom
        // margin. With k 1 and an 85-unit rect, the span is 64, so y0+42 gives t 0.5 and shade
        // 0.5. The max(1, ...) keeps a short rect from giving a zero or negative span.
        const float t = ((ImGui::GetIO().MousePos.y - rect->y0) - 10 * k) / std::max(1.0f, (rect->y1 - rect->y0) - 21 * k);
        *edit.shade = std::clamp(1.0f - t, 0.0f, 1.0f);
      }
    }
  }
}

}  // namespace ve
