#pragma once
// What the character creation screen has chosen so far, and the rules that keep those choices
// valid against the character-generation tables: reset, clamp, a random character, and the
// new character or service request made from them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/character_record.hpp"
#include "ui/legacy/char_screen_data.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

// What the shell posts to the game service for a new character.
struct CreateCharacterRequest {
  std::string name;
  std::string heritage;
  std::string className;
  int32_t gender = 0;
  Appearance appearance;
};

inline constexpr int32_t kCreationTabCount = 6;
inline constexpr int32_t kCreationTabWithoutPage = 4;
// Random draws only ever pick among the first heritages, as the legacy screen does.
inline constexpr size_t kRandomHeritageLimit = 11;

struct CharGenState {
  int32_t tab = 0;  // 0 heritage, 1 profession, 2 skills, 3 appearance, 4 no page, 5 summary
  int32_t heritageIndex = 0;
  int32_t templateIndex = 0;
  int32_t genderIndex = 0;
  bool faceSheet = true;
  int32_t appearanceRow = 1;
  Appearance appearance;
  char name[33] = {};  // at most 32 bytes and the NUL
  std::string message;  // the last name-check failure
  bool helpOpen = false;
  UiScreenState screen;  // layout state of the creation screen
  std::string hoveredSkill;               // carried from one frame to the next
  std::array<float, 4> previewRect{};    // min x, min y, max x, max y; zero without a preview
  uint32_t rngState = 0x9E3779B9u;       // xorshift32, seeded only at construction

  void reset(const CharScreenData& data);
  void clampAppearance(const CharScreenData& data);
  void randomize(const CharScreenData& data);
  const Heritage* heritage(const CharScreenData& data) const;  // the chosen one, or null
  const SexCG* sexCG(const CharScreenData& data) const;
  uint32_t setupId(const CharScreenData& data) const;
  std::string nameText() const;  // the bytes of `name` up to its NUL
  CharacterRecord toCharacterRecord(const CharScreenData& data) const;
  CreateCharacterRequest toCreateRequest(const CharScreenData& data) const;

  // Pages of the creation screen that are members (the others are free functions).
  void drawProfessionTab(const CharScreenData& data, ImDrawList* drawList);
  void drawAppearanceTab(const CharScreenData& data, ImDrawList* drawList);
};

// The index of the last class template of `heritage` named exactly `name`, -1 when none.
int32_t lastTemplateNamed(const Heritage& heritage, std::string_view name);

// The class template a heritage starts with: the last one named like the rules' class
// template, else the first.
int32_t startingTemplate(const Heritage& heritage, const GameConfig* config);

// The template at `index` limited to the list, or null when the heritage has none.
const HeritageTemplate* templateAt(const Heritage& heritage, int32_t index);

}  // namespace ve
