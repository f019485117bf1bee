// The start actions' local characters.
#include "app/make_character.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

// makeCharacter takes the first heritage whose templates include config.classTemplate. Aluvian
// lacks War Mage, Gharu'ndim offers it as its second template, and Sho offers it too but comes
// later, so Gharu'ndim wins.
TEST(MakeCharacter, FirstHeritageOfferingTheClassTemplate) {
  GameConfig config;
  config.classTemplate = "War Mage";
  ProgressionRules rules;
  HeritageTemplate other;
  other.name = "Archer";
  HeritageTemplate mage;
  mage.name = "War Mage";
  Heritage a;
  a.name = "Aluvian";
  a.templates = {other};
  Heritage b;
  b.name = "Gharu'ndim";
  b.templates = {other, mage};
  Heritage c = b;
  c.name = "Sho";

  // With no heritages, only the name is set and every other field equals a default
  // CharacterRecord.
  const CharacterRecord none = makeCharacter("Tester", {}, config, {}, rules);
  EXPECT_EQ(none.name, "Tester");
  EXPECT_EQ(none, [] {
    CharacterRecord r;
    r.name = "Tester";
    return r;
  }());

  const CharacterRecord made = makeCharacter("Tester", {a, b, c}, config, {}, rules);
  EXPECT_EQ(made.name, "Tester");
  EXPECT_EQ(made.heritage, "Gharu'ndim");
  EXPECT_EQ(made.className, "War Mage");
  // Gender and id stay 0 on a made character.
  EXPECT_EQ(made.gender, 0);
  EXPECT_EQ(made.id, 0);
}

}  // namespace
}  // namespace ve
