/*
 * Fills a GameConfig from four JSON rule files. loadGameConfig resets the config and reads
 * game.json through readGameJson, which hands each section to a small reader. Keys read with
 * readIfPresent keep their struct defaults when absent, while sections fetched with requiredValue
 * or readRequired make the load throw when missing. Each file is range-checked after it is read,
 * in the order game.json, waves.json, vem/creatures.json, vem/spells.json. linkProjectileModels
 * runs last, and a single catch turns any exception into a message naming the file and the key
 * path.
 */
#include "gamedata/game_config.hpp"

#include <cmath>
#include <stdexcept>

#include "gamedata/data_folder.hpp"
#include "gamedata/rule_ranges.hpp"

namespace ve {

namespace fs = std::filesystem;

namespace {

// Every key is optional, and a missing one keeps its GameConfig::Lifestone default. Powerups are
// appended rather than replaced, so the list starts empty only because loadGameConfig resets the
// config first.
void readLifestone(const Json& o, GameConfig::Lifestone& l) {
  readIfPresent(o, "chargeSeconds", l.chargeSeconds);
  readIfPresent(o, "radius", l.radius);
  readIfPresent(o, "drainPerSecond", l.drainPerSecond);
  readIfPresent(o, "cooldown", l.cooldown);
  readIfPresent(o, "glowSeconds", l.glowSeconds);
  readIfPresent(o, "modelScale", l.modelScale);
  readIfPresent(o, "singleUse", l.singleUse);
  readIfPresent(o, "wholeRun", l.wholeRun);
  readIfPresent(o, "choices", l.choices);
  if (const Json* powerups = findKey(o, "powerups")) {
    forEachEntry(*powerups, [&](const Json& e) { l.powerups.push_back(readPowerup(e)); });
  }
}

void readJump(const Json& o, GameConfig::Jump& j) {
  readIfPresent(o, "chargeSeconds", j.chargeSeconds);
  readIfPresent(o, "minHeight", j.minHeight);
  readIfPresent(o, "maxHeight", j.maxHeight);
  readIfPresent(o, "gravity", j.gravity);
  readIfPresent(o, "airControl", j.airControl);
  readIfPresent(o, "staminaPerSecond", j.staminaPerSecond);
  readIfPresent(o, "staminaBase", j.staminaBase);
  readIfPresent(o, "staminaPerEndurance", j.staminaPerEndurance);
  readIfPresent(o, "staminaRegen", j.staminaRegen);
  readIfPresent(o, "staminaRegenPerQuickness", j.staminaRegenPerQuickness);
  readIfPresent(o, "airJumpFraction", j.airJumpFraction);
  readIfPresent(o, "airJumpStamina", j.airJumpStamina);
  readIfPresent(o, "heightPerPick", j.heightPerPick);
  readIfPresent(o, "contactClearance", j.contactClearance);
}

// Only "setup" is required. It goes through jsonToId, so it may be a number or a string for
// hexStringId, and a missing one fails the whole load.
void readPlayer(const Json& o, GameConfig::Player& p) {
  p.setup = readRequired(o, "setup", jsonToId);
  readIfPresent(o, "baseSpeed", p.baseSpeed);
  readIfPresent(o, "speedPerQuickness", p.speedPerQuickness);
  readIfPresent(o, "healthBase", p.healthBase);
  readIfPresent(o, "healthPerEndurance", p.healthPerEndurance);
  readIfPresent(o, "manaBase", p.manaBase);
  readIfPresent(o, "manaPerSelf", p.manaPerSelf);
  readIfPresent(o, "manaRegen", p.manaRegen);
  readIfPresent(o, "manaRegenPerFocus", p.manaRegenPerFocus);
  readIfPresent(o, "healthRegen", p.healthRegen);
  readIfPresent(o, "pickupRadius", p.pickupRadius);
  readIfPresent(o, "magnetRadius", p.magnetRadius);
  readIfPresent(o, "radius", p.radius);
  readIfPresent(o, "contactInvulnerability", p.contactInvulnerability);
}

// Both "war" and "life" must be present, each with an "id". The two bonuses are read only from
// inside "war", while damagePerSkillPoint and skillReference sit on the skills object itself.
void readSkills(const Json& o, GameConfig::Skills& s) {
  const Json& war = requiredValue(o, "war");
  s.war.id = readRequired(war, "id", jsonI32);
  s.life.id = readRequired(requiredValue(o, "life"), "id", jsonI32);
  readIfPresent(war, "specializedBonus", s.war.specializedBonus);
  readIfPresent(war, "trainedBonus", s.war.trainedBonus);
  readIfPresent(o, "damagePerSkillPoint", s.damagePerSkillPoint);
  readIfPresent(o, "skillReference", s.skillReference);
}

// The need from level L to L + 1 is first * growth^p + flat * p with p = L - 1, and a run
// keeps levelling while its experience covers the next need. A need of 0 or less, or needs
// that shrink toward 0 (their sum is finite, and in f32 they reach 0), would level for ever.
bool xpNeedsStayPositive(double first, double growth, double flat) {
  if (!(first > 0.0)) return false;  // p = 0
  // With flat > 0 and growth >= 0 both terms are non-negative, and flat * p alone is positive from
  // p = 1 on. For negative growth only -1 <= growth passes, because beyond -1 the odd powers grow
  // in size and finally outrun flat * p. Example: first 10 with growth -0.5 passes with flat 6
  // (need(1) = -5 + 6 = 1) and fails with flat 4 (need(1) = -1).
  if (flat > 0.0) {
    if (growth >= 0.0) return true;
    // Odd powers are negative; with |growth| <= 1 the first of them is the lowest need.
    return growth >= -1.0 && flat > first * -growth;
  }
  // With no linear part, growth >= 1 never drops below first. Growth in (0, 1) shrinks toward 0,
  // for example 10, 5, 2.5 with growth 0.5. Growth <= 0 already gives a need of 0 or less at p =
  // 1.
  if (flat == 0.0) return growth >= 1.0;
  // A falling linear part: only a growing power outruns it. The need is convex in p, so
  // its least whole-level value lies at p = 1 or beside the real minimum p*.
  if (!(growth > 1.0)) return false;
  auto need = [&](double p) { return first * std::pow(growth, p) + flat * p; };
  if (!(need(1.0) > 0.0)) return false;
  const double lnGrowth = std::log(growth);
  // pStar is where the slope first * growth^p * ln(growth) + flat turns from negative to positive.
  // The log argument is positive here because flat < 0, first > 0 and growth > 1. Example: first
  // 10, growth 1.16, flat -4 give pStar about 6.68, with need(6) = 24.36 - 24 = 0.36 and need(7) =
  // 28.26 - 28 = 0.26, so the curve passes.
  const double pStar = std::log(-flat / (first * lnGrowth)) / lnGrowth;
  if (pStar > 1.0) {
    const double below = std::floor(pStar);
    return need(below) > 0.0 && need(below + 1.0) > 0.0;
  }
  // With pStar at or below 1 the need only rises from p = 1 on, and need(1) was already checked.
  return true;
}

// The check runs on the merged values, so a file that sets only "flat" is judged together with the
// default first and growth.
void readXp(const Json& o, GameConfig::Xp& x) {
  readIfPresent(o, "first", x.first);
  readIfPresent(o, "growth", x.growth);
  readIfPresent(o, "flat", x.flat);
  if (!xpNeedsStayPositive(x.first, x.growth, x.flat)) {
    throw std::runtime_error(
        "game.json: \"xp\" (\"first\", \"growth\", \"flat\") lets the experience a level needs "
        "fall to 0");
  }
}

void readLevelUp(const Json& o, GameConfig::LevelUp& l) {
  readIfPresent(o, "choices", l.choices);
  readIfPresent(o, "skillRank", l.skillRank);
  readIfPresent(o, "attributeBoost", l.attributeBoost);
  readIfPresent(o, "attributes", l.attributes);
}

void readAbilities(const Json& table, std::vector<AbilityDef>& abilities) {
  forEachEntry(table, [&](const Json& e) { abilities.push_back(readAbility(e)); });
}

// The "tiers" section is optional, but once present it must hold "groups"; the groups are appended
// in file order.
void readTiers(const Json& o, GameConfig::Tiers& t) {
  forEachEntry(requiredValue(o, "groups"), [&](const Json& e) { t.groups.push_back(readTierGroup(e)); });
  readIfPresent(o, "periodSeconds", t.periodSeconds);
}

// A present "atSeconds" replaces the whole default list {300, 600}, not just its first entries.
void readMiniBoss(const Json& o, GameConfig::MiniBoss& m) {
  readIfPresent(o, "atSeconds", m.atSeconds);
  readIfPresent(o, "scale", m.scale);
  readIfPresent(o, "healthScale", m.healthScale);
  readIfPresent(o, "damageScale", m.damageScale);
  readIfPresent(o, "speed", m.speed);
  readIfPresent(o, "radius", m.radius);
  readIfPresent(o, "xp", m.xp);
  readIfPresent(o, "items", m.items);
}

void readEnemy(const Json& o, GameConfig::Enemy& e) {
  readIfPresent(o, "attackInterval", e.attackInterval);
  readIfPresent(o, "healthPerMinute", e.healthPerMinute);
  readIfPresent(o, "damagePerMinute", e.damagePerMinute);
  readIfPresent(o, "xpPerLevel", e.xpPerLevel);
  readIfPresent(o, "eliteHealth", e.eliteHealth);
  readIfPresent(o, "eliteDamage", e.eliteDamage);
  readIfPresent(o, "eliteScale", e.eliteScale);
  readIfPresent(o, "eliteXp", e.eliteXp);
  readIfPresent(o, "deathLinger", e.deathLinger);
}

void readBoss(const Json& o, GameConfig::Boss& b) {
  b.creature = readRequired(o, "creature", jsonI32);
  readIfPresent(o, "shrineRadius", b.shrineRadius);
  readIfPresent(o, "shrineOpensAt", b.shrineOpensAt);
  readIfPresent(o, "scale", b.scale);
  readIfPresent(o, "health", b.health);
  readIfPresent(o, "contactDamage", b.contactDamage);
  readIfPresent(o, "speed", b.speed);
  readIfPresent(o, "radius", b.radius);
  readIfPresent(o, "phase2Speed", b.phase2Speed);
  readIfPresent(o, "patternCooldown", b.patternCooldown);
  readIfPresent(o, "phase2CooldownScale", b.phase2CooldownScale);
  readIfPresent(o, "chargeTelegraph", b.chargeTelegraph);
  readIfPresent(o, "chargeSpeed", b.chargeSpeed);
  readIfPresent(o, "chargeTime", b.chargeTime);
  readIfPresent(o, "ringSpeed", b.ringSpeed);
  readIfPresent(o, "ringDamage", b.ringDamage);
  readIfPresent(o, "ringRange", b.ringRange);
  readIfPresent(o, "ringCount", b.ringCount);
  readIfPresent(o, "phase2RingCount", b.phase2RingCount);
  readIfPresent(o, "summonCount", b.summonCount);
  readIfPresent(o, "phase2SummonCount", b.phase2SummonCount);
}

void readGameJson(const Json& doc, GameConfig& c) {
  if (const Json* camera = findKey(doc, "camera")) readCameraSettings(*camera, c.camera);
  if (const Json* a = findKey(doc, "animations")) {
    readAnimationToggle(*a, "playerDeath", c.animations.playerDeath);
    readAnimationToggle(*a, "enemyAttack", c.animations.enemyAttack);
    readAnimationToggle(*a, "enemyDeath", c.animations.enemyDeath);
    readAnimationToggle(*a, "hitReact", c.animations.hitReact);
  }
  if (const Json* jump = findKey(doc, "jump")) readJump(*jump, c.jump);
  if (const Json* lifestone = findKey(doc, "lifestone")) readLifestone(*lifestone, c.lifestone);
  readIfPresent(doc, "classTemplate", c.classTemplate);
  readIfPresent(doc, "runSeconds", c.runSeconds);
  readIfPresent(doc, "bossAtSecond", c.bossAtSecond);
  readPlayer(requiredValue(doc, "player"), c.player);
  readSkills(requiredValue(doc, "skills"), c.skills);
  readXp(requiredValue(doc, "xp"), c.xp);
  readLevelUp(requiredValue(doc, "levelUp"), c.levelUp);
  readAbilities(requiredValue(doc, "abilities"), c.abilities);
  const Json& archetypes = requiredValue(doc, "archetypes");
  readArchetype(requiredValue(archetypes, "swarmer"), c.archetypes[0]);
  readArchetype(requiredValue(archetypes, "brute"), c.archetypes[1]);
  readArchetype(requiredValue(archetypes, "charger"), c.archetypes[2]);
  if (const Json* tiers = findKey(doc, "tiers")) readTiers(*tiers, c.tiers);
  if (const Json* m = findKey(doc, "miniBoss")) readMiniBoss(*m, c.miniBoss);
  // A present "costs" list replaces the default {100, 250, 500} as a whole.
  if (const Json* o = findKey(doc, "choiceOptions")) {
    readIfPresent(*o, "maxPerRun", c.choiceOptions.maxPerRun);
    readIfPresent(*o, "free", c.choiceOptions.free);
    readIfPresent(*o, "costs", c.choiceOptions.costs);
  }
  if (const Json* o = findKey(doc, "overtime")) {
    readIfPresent(*o, "speedPerMinute", c.overtime.speedPerMinute);
    readIfPresent(*o, "spawnPerMinute", c.overtime.spawnPerMinute);
    readIfPresent(*o, "maxAlivePerMinute", c.overtime.maxAlivePerMinute);
  }
  readEnemy(requiredValue(doc, "enemy"), c.enemy);
  readBoss(requiredValue(doc, "boss"), c.boss);
  // portal, pickup and rewards must exist as keys even though, apart from the two setup ids, every
  // key inside them is optional.
  const Json& portal = requiredValue(doc, "portal");
  c.portal.setup = readRequired(portal, "setup", jsonToId);
  readIfPresent(portal, "radius", c.portal.radius);
  const Json& pickup = requiredValue(doc, "pickup");
  c.pickup.setup = readRequired(pickup, "setup", jsonToId);
  readIfPresent(pickup, "scale", c.pickup.scale);
  readIfPresent(pickup, "eliteScale", c.pickup.eliteScale);
  const Json& rewards = requiredValue(doc, "rewards");
  readIfPresent(rewards, "perKill", c.rewards.perKill);
  readIfPresent(rewards, "perLevel", c.rewards.perLevel);
  readIfPresent(rewards, "victoryBonus", c.rewards.victoryBonus);
  readIfPresent(rewards, "deathShare", c.rewards.deathShare);
}

void readWaves(const Json& doc, std::vector<WaveDef>& waves) {
  forEachEntry(requiredValue(doc, "waves"), [&](const Json& e) { waves.push_back(readWave(e)); });
}

// A spell's projectile model, when one of the ability's spells has one, replaces the
// ability's own model.
void linkProjectileModels(GameConfig& c) {
  // For each ability, walks its spell ids in order and takes the first spell in c.spells that has
  // that id and a non-zero projectileSetup. Abilities with no such spell keep their own model.
  for (AbilityDef& a : c.abilities) {
    bool linked = false;
    for (uint32_t id : a.spells) {
      for (const SpellDef& s : c.spells) {
        if (static_cast<uint32_t>(s.id) == id && s.projectileSetup != 0) {
          a.model = s.projectileSetup;
          linked = true;
          break;
        }
      }
      if (linked) break;
    }
  }
}

}  // namespace

// Linear scan in file order, so with duplicate wcids the first one wins. The returned pointer
// points into creatures and stays valid only while that vector is not resized or destroyed.
const CreatureDef* GameConfig::findCreature(int32_t wcid) const {
  for (const CreatureDef& c : creatures) {
    if (c.wcid == wcid) return &c;
  }
  return nullptr;
}

// A missing key leaves the toggle as it is. An object sets "horde" and "pit" separately and leaves
// an absent one unchanged, while any other value sets both. Only null and false count as off, so
// 0, "no" or an empty array turn the animation on.
void readAnimationToggle(const Json& animations, const char* key, AnimationToggle& toggle) {
  const Json* value = findKey(animations, key);
  if (!value) return;
  auto on = [](const Json& v) { return !(v.is_null() || (v.is_boolean() && !v.get<bool>())); };
  if (value->is_object()) {
    if (const Json* horde = findKey(*value, "horde")) toggle.horde = on(*horde);
    if (const Json* pit = findKey(*value, "pit")) toggle.pit = on(*pit);
  } else {
    toggle.horde = toggle.pit = on(*value);
  }
}

bool loadGameConfig(const fs::path& dataDir, GameConfig& config, std::string* error, fs::path* failedFile) {
  // Clears any earlier load, including spellMana and the vectors the readers append to.
  config = GameConfig{};
  fs::path file;  // the one being read, for the caller's message
  // Outside the try block, so a failure can name the key path within the file being read.
  Json game, waves, creatures, spells;
  // reading moves to each document together with file, so the catch searches the tree of the file
  // it names for the failing value.
  const Json* reading = &game;
  try {
    file = dataDir / "game.json";
    game = readRuleFile(file);
    readGameJson(game, config);
    // Ranges are checked only after readGameJson, so a missing or mistyped key is reported before
    // any out-of-range value. game.json is checked against both the Camera and the Game rules.
    checkRuleRanges(game, RuleFile::Camera, "game.json");
    checkRuleRanges(game, RuleFile::Game, "game.json");
    file = dataDir / "waves.json";
    reading = &waves;
    waves = readRuleFile(file);
    readWaves(waves, config.waves);
    checkRuleRanges(waves, RuleFile::Waves, "waves.json");
    file = dataDir / "vem" / "creatures.json";
    reading = &creatures;
    creatures = readRuleFile(file);
    forEachEntry(requiredValue(creatures, "creatures"),
                 [&](const Json& e) { config.creatures.push_back(readCreature(e)); });
    checkRuleRanges(creatures, RuleFile::Creatures, "creatures.json");
    file = dataDir / "vem" / "spells.json";
    reading = &spells;
    spells = readRuleFile(file);
    forEachEntry(requiredValue(spells, "spells"),
                 [&](const Json& e) { config.spells.push_back(readSpell(e)); });
    checkRuleRanges(spells, RuleFile::Spells, "spells.json");
    linkProjectileModels(config);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = ruleFileErrorText(e, file.filename().string(), *reading);
    if (failedFile) *failedFile = file;
    return false;
  }
}

}  // namespace ve
