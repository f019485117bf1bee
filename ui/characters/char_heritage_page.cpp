/*
 * Runs the heritage page of character creation. It maps between the names on the layout's buttons
 * and the heritage names in the data, finds each heritage's description, builds the text shown
 * beside the buttons, and handles clicks that change heritage. drawHeritageTab matches each
 * labelled child of the heritage panel to heritages by name. It then sets the chosen marks and the
 * banner state, paints, and places one button per match. chooseHeritage resets the template,
 * limits the gender and re-clamps the appearance, in that order.
 */
#include "ui/characters/char_heritage_page.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include <imgui.h>

#include "ui/characters/char_creation_screen.hpp"
#include "ui/legacy/legacy_screen.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

namespace {

struct NamePair {
  std::string_view display;
  std::string_view heritage;
};
// Pairs the names used on the buttons with the data names; heritages not listed use the same name
// for both.
constexpr NamePair kHeritageNames[] = {
    {"Gear Knight", "Gear"}, {"Aun Tumerok", "Tumerok"}, {"Olthoi Soldier", "Olthoi"}, {"Olthoi Spitter", "OlthoiAcid"}};

struct DescriptionKey {
  std::string_view heritage;
  std::string_view key;
};
// Catalog lookup keys for each people's description; Umbraen and Penumbraen share one key.
constexpr DescriptionKey kDescriptionKeys[] = {
    {"Aluvian", "ALUVIANS are"},           {"Gharu'ndim", "GHARU'NDIM are"}, {"Sho", "The SHO are"},
    {"Viamontian", "VIAMONTIANS"},         {"Umbraen", "UMBRAEN and PENUMBRAEN"},
    {"Penumbraen", "UMBRAEN and PENUMBRAEN"}, {"Gear", "GEAR KNIGHTS"}, {"Tumerok", "TUMEROK are"},
    {"Lugian", "LUGIANS are"},             {"Empyrean", "EMPYREANS"},        {"Undead", "UNDEAD have"}};
constexpr std::string_view kOlthoiDescriptionKey = "WARNING: The Olthoi";

}  // namespace

std::string heritageKey(const std::string& displayName) {
  // A name not in the table is returned unchanged, and the same holds for the reverse lookup
  // below.
  for (const NamePair& pair : kHeritageNames)
    if (pair.display == displayName) return std::string(pair.heritage);
  return displayName;
}

std::string heritageDisplayName(const std::string& heritageName) {
  for (const NamePair& pair : kHeritageNames)
    if (pair.heritage == heritageName) return std::string(pair.display);
  return heritageName;
}

std::string heritageDescriptionKey(const std::string& heritageName) {
  for (const DescriptionKey& entry : kDescriptionKeys)
    if (entry.heritage == heritageName) return std::string(entry.key);
  // Both Olthoi heritages share one warning text.
  if (heritageName == "Olthoi" || heritageName == "OlthoiAcid") return std::string(kOlthoiDescriptionKey);
  // Any other people's description opens with its name in capitals, as the legacy ones do; with
  // the Olthoi warning every such people would read the same text.
  std::string key = heritageName;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

void chooseHeritage(CharGenState& state, const CharScreenData& data, int32_t index) {
  if (!data.heritages || index < 0 || static_cast<size_t>(index) >= data.heritages->size()) return;
  // Re-choosing the current heritage is ignored, so it keeps its chosen template.
  if (index == state.heritageIndex) return;
  const Heritage& chosen = (*data.heritages)[static_cast<size_t>(index)];
  state.heritageIndex = index;
  state.templateIndex = startingTemplate(chosen, data.config);
  const int32_t lastGender = std::max(static_cast<int32_t>(chosen.genders.size()) - 1, 0);
  // The gender keeps its index if the new heritage has it, and otherwise becomes the last one;
  // with no genders it becomes 0.
  state.genderIndex = std::min(state.genderIndex, lastGender);
  state.clampAppearance(data);
}

// Two specialized skill ids found in the table give "Specialized: " with their two names joined by
// ", ", then a blank line and the description. Ids absent from the skill table are skipped.
// Without a skill table the line stays "Specialized: " with nothing after it, and without a
// template only the description is returned.
std::string heritageText(const CharGenState& state, const CharScreenData& data, const std::string& description) {
  const Heritage* chosen = state.heritage(data);
  if (!chosen) return {};
  std::string text;
  if (const HeritageTemplate* classTemplate = templateAt(*chosen, state.templateIndex)) {
    text = "Specialized: ";
    bool first = true;
    for (uint32_t id : classTemplate->specializedSkills) {
      if (!data.skills) break;
      auto skill = std::find_if(data.skills->begin(), data.skills->end(),
                                [id](const SkillTableEntry& entry) { return entry.id == id; });
      if (skill == data.skills->end()) continue;
      if (!first) text += ", ";
      text += skill->name;
      first = false;
    }
    text += "\n\n";
  }
  return text + description;
}

namespace {
constexpr uint32_t kChosenMark = 0x100003C0;
constexpr uint32_t kBanner = 0x100003BE;
constexpr uint32_t kHeritageText = 0x100003C4;
}  // namespace

void drawHeritageTab(CharGenState& state, const CharScreenData& data, ImDrawList* drawList) {
  const UiElement* root = data.catalog->layout(kCreationLayoutId);
  const UiElement* panel = root ? root->find(kHeritagePanelId) : nullptr;
  if (!panel) return;
  UiScreenState& screen = state.screen;

  // Each labelled button of the panel stands for the heritages its display name names.
  std::vector<std::pair<uint32_t, int32_t>> buttons;
  // A display name that matches several heritages adds one entry for each, all sharing the same
  // element.
  for (const UiElement& child : panel->children) {
    if (child.textId == 0 || !data.heritages) continue;
    const std::string key = heritageKey(data.catalog->text(child.textId));
    for (size_t h = 0; h < data.heritages->size(); ++h)
      if ((*data.heritages)[h].name == key) buttons.emplace_back(child.id, static_cast<int32_t>(h));
  }
  for (const auto& [element, index] : buttons)
    screen.visualStates[uiKey(element, kChosenMark)] = legacystate::chosen(index == state.heritageIndex);

  // The banner's state list is indexed by heritage index; an index outside it leaves the banner's
  // state unset.
  if (const UiElement* banner = panel->find(kBanner);
      banner && state.heritageIndex >= 0 && static_cast<size_t>(state.heritageIndex) < banner->states.size())
    screen.visualStates[uiKey(0, kBanner)] = banner->states[static_cast<size_t>(state.heritageIndex)].stateId;

  if (const Heritage* chosen = state.heritage(data)) {
    const std::string description = data.catalog->findText(heritageDescriptionKey(chosen->name));
    screen.textOverrides[uiKey(0, kHeritageText)] = heritageText(state, data, description);
  }

  data.painter->drawChildren(drawList, *root, screen);

  for (const auto& [element, index] : buttons) {
    char id[24];
    std::snprintf(id, sizeof id, "##her%08X", element);
    // Pushing the heritage index as the ImGui id scope keeps entries that share an element
    // distinct.
    ImGui::PushID(index);
    if (legacyButton(id, uiKey(0, element), screen, true, index == state.heritageIndex))
      chooseHeritage(state, data, index);
    ImGui::PopID();
  }
}

}  // namespace ve
