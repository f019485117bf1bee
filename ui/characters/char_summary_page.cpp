/*
 * Builds the summary page of the creation screen: the name field, an introduction suited to the
 * chosen heritage and gender, and a details list of the character's starting figures. summaryRows
 * turns the record into labelled rows, using the same vitals, sections and skill levels as the
 * profession and skills pages. SummaryList draws those rows down the details area with a shared
 * running y. drawSummaryTab paints the layout first, then records the preview rectangle, places
 * the ImGui name input over the field and draws the list.
 */
#include "ui/characters/char_summary_page.hpp"

#include <imgui.h>

#include <string>

#include "platform/saturating_cast.hpp"
#include "ui/characters/char_appearance_page.hpp"
#include "ui/characters/char_creation_screen.hpp"
#include "ui/characters/char_heritage_page.hpp"
#include "ui/characters/char_profession_page.hpp"
#include "ui/characters/char_skills_page.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/legacy_screen.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

// Returns no rows without a heritage. The order is identity lines, the attributes, vitals and
// credits, then the specialized and trained skills. Untrained skills are never listed.
std::vector<SummaryRow> summaryRows(const CharGenState& state, const CharScreenData& data) {
  std::vector<SummaryRow> rows;
  const Heritage* heritage = state.heritage(data);
  if (!heritage) return rows;
  const CharacterRecord record = state.toCharacterRecord(data);
  const SexCG* sex = state.sexCG(data);
  // Rows built by `line` are value rows; those built by `header` have an empty value and colour 0.
  const auto line = [&rows](std::string label, std::string value, uint32_t colour) {
    rows.push_back({false, std::move(label), std::move(value), colour});
  };
  const auto header = [&rows](std::string title) { rows.push_back({true, std::move(title), {}, 0}); };

  line("Profession: " + record.className, {}, uicolour::kWhite);
  // A missing gender shows "?".
  line("Gender: " + (sex ? sex->name : std::string("?")), {}, uicolour::kWhite);
  line("Heritage: " + heritageDisplayName(heritage->name), {}, uicolour::kWhite);
  header("Attributes");
  for (size_t i = 0; i < kAttributeCount; ++i)
    line(kAttributeNames[i], std::to_string(saturatingCast<int32_t>(record.attributes[i])),
         kSummaryValueColour);
  const Vitals vitals = startingVitals(record);
  line("Health", std::to_string(vitals.health), kSummaryValueColour);
  line("Stamina", std::to_string(vitals.stamina), kSummaryValueColour);
  line("Mana", std::to_string(vitals.mana), kSummaryValueColour);
  line("Skill Credits", "0", kSummaryValueColour);

  const SkillSections sections =
      data.skills ? skillSections(*data.skills, record) : SkillSections{};
  // The skill headers are added even when their section is empty.
  header("Specialized Skills");
  for (const SkillTableEntry* skill : sections.specialized)
    line(skill->name, std::to_string(skillLevel(*skill, record)), kSummaryValueColour);
  header("Trained Skills");
  for (const SkillTableEntry* skill : sections.trained)
    line(skill->name, std::to_string(skillLevel(*skill, record)), kSummaryValueColour);
  return rows;
}

// With no heritage or gender the base text is returned unchanged.
std::string summaryIntroText(const CharGenState& state, const CharScreenData& data, const std::string& base,
                             const std::function<std::string(const std::string&)>& findText) {
  const Heritage* heritage = state.heritage(data);
  const SexCG* sex = state.sexCG(data);
  if (!heritage || !sex) return base;
  const std::string display = heritageDisplayName(heritage->name);
  // Any gender not named "Female" is treated as male.
  const bool female = sex->name == "Female";
  // Tried in order; the first key with non-empty text is appended after a blank line. For a
  // heritage shown as "X" and a female character, the keys are "X women", "Female X", then "X
  // names".
  const std::string keys[] = {display + (female ? " women" : " men"), (female ? "Female " : "Male ") + display,
                              display + " names"};
  for (const std::string& key : keys) {
    std::string found = findText(key);
    if (!found.empty()) return base + "\n\n" + found;
  }
  return base;
}

namespace {

constexpr uint32_t kNameField = 0x10000402;
constexpr uint32_t kIntroduction = 0x10000404;
constexpr uint32_t kSummaryPreviewArea = 0x10000406;
constexpr uint32_t kDetailsArea = 0x10000400;
constexpr uint32_t kHiddenA = 0x10000403;
constexpr uint32_t kHiddenB = 0x10000494;
constexpr uint32_t kIntroductionText = 0x03C0369F;

}  // namespace

// The two row kinds of the details list, sharing its edges and running position.
struct SummaryList {
  float left = 0.0f;
  float right = 0.0f;
  float y = 0.0f;
  float rowHeight = 0.0f;
  LegacyTextContext text;

  // The label is drawn left-aligned and the value right-aligned 6 units from the right edge. An
  // empty value draws the label only.
  void line(const std::string& label, const std::string& value, uint32_t colour) {
    const float s = text.screen->scale;
    drawLegacyText(text, legacyfont::kBody, {left + 4 * s, y + 2 * s}, colour, label.c_str());
    if (!value.empty())
      drawLegacyTextRight(text, legacyfont::kBody, {right - 6 * s, y + 2 * s}, colour, value.c_str());
    y += rowHeight;
  }
  void header(const std::string& title) {
    const float s = text.screen->scale;
    // A header is a full-width band with its title centred between the list's edges.
    text.drawList->AddRectFilled({left, y}, {right, y + rowHeight}, legacycolour::kHeaderBand);
    const float width = measureLegacyText(text, legacyfont::kBody, title.c_str()).x;
    drawLegacyText(text, legacyfont::kBody, {(left + right - width) / 2, y + 2 * s}, legacycolour::kAccent,
                   title.c_str());
    y += rowHeight;
  }
};

void drawSummaryTab(CharGenState& state, const CharScreenData& data, ImDrawList* drawList) {
  const UiElement* root = data.catalog->layout(kCreationLayoutId);
  if (!root) return;
  UiScreenState& screen = state.screen;
  const float s = screen.scale;
  screen.hidden.insert(uiKey(0, kHiddenA));
  screen.hidden.insert(uiKey(0, kHiddenB));
  // The overrides and hidden elements are set before the layout is painted from this screen state.
  screen.textOverrides[uiKey(0, kIntroduction)] =
      summaryIntroText(state, data, data.catalog->text(kIntroductionText),
                       [&data](const std::string& key) { return data.catalog->findText(key); });

  data.painter->drawChildren(drawList, *root, screen);
  // The preview is drawn over the whole pixels the area's art covers (coveredPixels).
  if (const std::optional<UiRect> preview = screen.findRect(uiKey(0, kSummaryPreviewArea)))
    state.previewRect = {preview->x0, preview->y0, preview->x1, preview->y1};

  const LegacyTextContext text{&data, drawList, &screen};
  if (const std::optional<UiRect> field = screen.findRect(uiKey(0, kNameField))) {
    UiPainterFont font = data.painter->font(legacyfont::kFigures);
    // Falls back to the body font when the painter has no figures font.
    if (!font.font) font = {data.ui->bodyFont, data.ui->bodySize};
    pushFontPixels(font.font, font.size * s);
    // Centres the input vertically in the field, then lifts it 2 units. For example, a field 40
    // units tall with a 16-pixel font at scale 1 puts the input's top at y0 + 12 - 2.
    ImGui::SetCursorScreenPos({field->x0 + 8 * s, field->y0 + ((field->y1 - field->y0) - font.size * s) / 2 - 2 * s});
    // A transparent frame with no border lets the field's own art show behind the text.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::SetNextItemWidth((field->x1 - field->x0) - 16 * s);
    // The buffer size passed includes room for the terminating zero. Any edit clears the previous
    // error message.
    if (ImGui::InputTextWithHint("##charname", "[ Name ]", state.name, sizeof state.name)) state.message.clear();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    ImGui::PopFont();
    if (!state.message.empty())
      drawLegacyText(text, legacyfont::kSmall, {field->x0, field->y1 + 4 * s}, legacycolour::kError,
                     state.message.c_str(), field->x1 - field->x0);
  }

  const std::optional<UiRect> details = screen.findRect(uiKey(0, kDetailsArea));
  // Without a heritage there would be no rows, so the list is skipped.
  if (!details || !state.heritage(data)) return;
  drawList->PushClipRect({details->x0, details->y0}, {details->x1, details->y1}, true);
  // Rows are 20 layout units tall and clipped to the details area, so rows past its bottom are not
  // seen.
  SummaryList list{details->x0, details->x1, details->y0, 20 * s, text};
  for (const SummaryRow& row : summaryRows(state, data)) {
    if (row.header) list.header(row.label);
    else list.line(row.label, row.value, row.colour);
  }
  drawList->PopClipRect();
}

}  // namespace ve
