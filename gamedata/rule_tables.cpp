/*
 * Turns single JSON table entries into the game-rule row structs declared in the header. Each
 * reader starts from a default-constructed row (or, for archetypes, the caller's row), takes
 * required keys through readRequired and optional ones through readIfPresent or readIdIfPresent,
 * and returns or fills the row. Ability kinds are matched from text, and an ability's cast
 * animation may be one shared value or split per mode.
 */
#include "gamedata/rule_tables.hpp"

namespace ve {

namespace {

// A cast animation value: null means none, anything else is an id.
uint32_t animationId(const Json& value) { return value.is_null() ? 0 : jsonToId(value); }

// Leaves cast untouched when the entry has no castAnimation key. An object sets horde and pit from
// its own keys, each only when present; any other value sets both to the same id, so 7 gives horde
// 7 and pit 7, and null gives both 0.
void readCastAnimation(const Json& entry, CastAnimation& cast) {
  const Json* value = findKey(entry, "castAnimation");
  if (!value) return;
  readUnderKey("castAnimation", [&] {
    if (value->is_object()) {
      if (const Json* horde = findKey(*value, "horde")) cast.horde = animationId(*horde);
      if (const Json* pit = findKey(*value, "pit")) cast.pit = animationId(*pit);
    } else {
      cast.horde = cast.pit = animationId(*value);
    }
  }, value);
}

}  // namespace

// Exact, case-sensitive match against the eight names; text that matches none, such as "Arc",
// yields Other rather than an error.
AbilityKind parseAbilityKind(std::string_view text) {
  static constexpr std::pair<std::string_view, AbilityKind> kKinds[] = {
      {"streak", AbilityKind::Streak}, {"arc", AbilityKind::Arc},     {"ring", AbilityKind::Ring},
      {"heal", AbilityKind::Heal},     {"regen", AbilityKind::Regen}, {"armor", AbilityKind::Armor},
      {"melee", AbilityKind::Melee},   {"shot", AbilityKind::Shot},
  };
  for (const auto& [name, kind] : kKinds) {
    if (name == text) return kind;
  }
  return AbilityKind::Other;
}

AbilityDef readAbility(const Json& entry) {
  AbilityDef a;
  // Only key and kind are required; every other ability field is optional.
  a.key = readRequired(entry, "key", jsonString);
  // The school starts as war before the optional read; the text sets one flag when it is war,
  // melee or missile, and any other text leaves all three false.
  std::string school = "war";
  readIfPresent(entry, "school", school);
  a.schoolWar = school == "war";
  a.schoolMelee = school == "melee";
  a.schoolMissile = school == "missile";
  // An unknown kind does not fail the read: parseAbilityKind maps it to Other.
  a.kind = parseAbilityKind(readRequired(entry, "kind", jsonString));
  readIfPresent(entry, "startUnlocked", a.startUnlocked);
  readIfPresent(entry, "spells", a.spells);
  readIfPresent(entry, "maxLevel", a.maxLevel);
  readIfPresent(entry, "cooldown", a.cooldown);
  readIfPresent(entry, "speed", a.speed);
  readIfPresent(entry, "range", a.range);
  readIfPresent(entry, "radius", a.radius);
  readIfPresent(entry, "splash", a.splash);
  readIfPresent(entry, "manaScale", a.manaScale);
  readIfPresent(entry, "damageScale", a.damageScale);
  readIfPresent(entry, "pierce", a.pierce);
  readIfPresent(entry, "threshold", a.threshold);
  readIfPresent(entry, "duration", a.duration);
  readIfPresent(entry, "amount", a.amount);
  readIdIfPresent(entry, "model", a.model);
  readIfPresent(entry, "tint", a.tint);
  readIfPresent(entry, "modelScale", a.modelScale);
  readIdIfPresent(entry, "sprite", a.sprite);
  readIfPresent(entry, "spriteScale", a.spriteScale);
  readIfPresent(entry, "trail", a.trail);
  readCastAnimation(entry, a.castAnimation);
  return a;
}

// Fills a row the caller supplies instead of returning a fresh one, so what that row held before
// is kept unless a read replaces it.
void readArchetype(const Json& object, ArchetypeConfig& row) {
  // The creatures list is required, and its elements are appended with push_back, so wcids already
  // in the caller's row stay in front of the new ones.
  const Json& creatures = requiredValue(object, "creatures");
  readUnderKey("creatures", [&] { forEachEntry(creatures, [&](const Json& c) { row.creatures.push_back(jsonI32(c)); }); },
               &creatures);
  readIfPresent(object, "speed", row.speed);
  readIfPresent(object, "contactDamageScale", row.contactDamageScale);
  readIfPresent(object, "knockback", row.knockback);
  readIfPresent(object, "radius", row.radius);
  readIfPresent(object, "scale", row.scale);
  readIfPresent(object, "triggerRange", row.triggerRange);
  readIfPresent(object, "telegraph", row.telegraph);
  readIfPresent(object, "dashSpeed", row.dashSpeed);
  readIfPresent(object, "dashTime", row.dashTime);
  readIfPresent(object, "dashCooldown", row.dashCooldown);
  readIfPresent(object, "dashDamageScale", row.dashDamageScale);
}

TierGroup readTierGroup(const Json& entry) {
  TierGroup g;
  readIfPresent(entry, "creatures", g.creatures);
  readIfPresent(entry, "healthScale", g.healthScale);
  readIfPresent(entry, "damageScale", g.damageScale);
  return g;
}

WaveDef readWave(const Json& entry) {
  WaveDef w;
  readIfPresent(entry, "minute", w.minute);
  readIfPresent(entry, "spawnPerSecond", w.spawnPerSecond);
  readIfPresent(entry, "maxAlive", w.maxAlive);
  readIfPresent(entry, "mix", w.mix);
  readIfPresent(entry, "group", w.group);
  readIfPresent(entry, "elite", w.elite);
  readIfPresent(entry, "boss", w.boss);
  return w;
}

CreatureDef readCreature(const Json& entry) {
  CreatureDef c;
  // wcid, name and setup are required; setup goes through jsonToId, like the id-valued optional
  // fields.
  c.wcid = readRequired(entry, "wcid", jsonI32);
  c.name = readRequired(entry, "name", jsonString);
  c.setup = readRequired(entry, "setup", jsonToId);
  readIdIfPresent(entry, "paletteBase", c.paletteBase);
  readIdIfPresent(entry, "clothingBase", c.clothingBase);
  readIfPresent(entry, "paletteTemplate", c.paletteTemplate);
  readIfPresent(entry, "shade", c.shade);
  readIfPresent(entry, "level", c.level);
  readIfPresent(entry, "health", c.health);
  readIfPresent(entry, "maxDamage", c.maxDamage);
  readIfPresent(entry, "baseArmor", c.baseArmor);
  readIfPresent(entry, "runSkill", c.runSkill);
  return c;
}

SpellDef readSpell(const Json& entry) {
  SpellDef s;
  s.id = readRequired(entry, "id", jsonI32);
  s.name = readRequired(entry, "name", jsonString);
  readIfPresent(entry, "damageType", s.damageType);
  readIfPresent(entry, "baseIntensity", s.baseIntensity);
  readIfPresent(entry, "variance", s.variance);
  readIfPresent(entry, "numProjectiles", s.numProjectiles);
  readIfPresent(entry, "spreadAngle", s.spreadAngle);
  // A projectileSetup that is absent or null leaves the field at its default of 0; any other value
  // is converted by jsonToId.
  const Json* setup = findKey(entry, "projectileSetup");
  if (setup && !setup->is_null()) s.projectileSetup = readUnderKey("projectileSetup", [&] { return jsonToId(*setup); }, setup);
  readIfPresent(entry, "maxVelocity", s.maxVelocity);
  return s;
}

PowerupDef readPowerup(const Json& entry) {
  PowerupDef p;
  // key and effect are required; every other blessing field is optional.
  p.key = readRequired(entry, "key", jsonString);
  p.effect = readRequired(entry, "effect", jsonString);
  readIfPresent(entry, "name", p.name);
  readIfPresent(entry, "spell", p.spell);
  readIfPresent(entry, "weight", p.weight);
  readIfPresent(entry, "duration", p.duration);
  readIfPresent(entry, "amount", p.amount);
  readIfPresent(entry, "radius", p.radius);
  readIfPresent(entry, "amountMin", p.amountMin);
  readIfPresent(entry, "amountMax", p.amountMax);
  readIfPresent(entry, "amountStep", p.amountStep);
  return p;
}

}  // namespace ve
