#pragma once
// The profession page of the creation screen: seven fixed professions tied to the chosen
// heritage's class templates by name, with the starting attributes and vitals of the new
// character read from the record the build rules make.
#include <array>
#include <cstdint>
#include <string_view>

#include "gamedata/character_record.hpp"
#include "ui/characters/char_gen_state.hpp"

namespace ve {

struct Profession {
  std::string_view label;
  uint32_t rowElement = 0;
  std::string_view templateName;
  std::string_view descriptionKey;  // empty: no description
};

inline constexpr std::array<Profession, 7> kProfessions{{
    {"Custom", 0x100003D9, "Adventurer", ""},
    {"Bow Hunter", 0x100003DA, "Bow Hunter", "BOW HUNTERS"},
    {"Life Caster", 0x100003DB, "Life Caster", "LIFE CASTERS"},
    {"War Mage", 0x100003DC, "War Mage", "WAR MAGES"},
    {"Wayfarer", 0x100003DD, "Wayfarer", "WAYFARERS"},
    {"Soldier", 0x100003DE, "Soldier", "SOLDIERS"},
    {"Swashbuckler", 0x100003DF, "Swashbuckler", "SWASHBUCKLERS"},
}};

// Attribute rows of the page, in the record's attribute order.
inline constexpr std::array<uint32_t, kAttributeCount> kAttributeRowElements{
    0x100003E6, 0x100003E7, 0x100003E8, 0x100003E9, 0x100003EA, 0x100003EB};

struct Vitals {
  int32_t health = 0;
  int32_t stamina = 0;
  int32_t mana = 0;
};

// Health is half the Endurance rounded (halves away from zero); stamina the Endurance and mana
// the Self, truncated.
Vitals startingVitals(const CharacterRecord& record);

// How far an attribute's bar is filled: 10 empty, 100 full.
float attributeBarFraction(float value);

// The last profession row whose template is the chosen one, -1 when none is.
int32_t chosenProfessionRow(const Heritage& heritage, int32_t templateIndex);

}  // namespace ve
