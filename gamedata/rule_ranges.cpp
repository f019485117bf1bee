/*
 * Holds one table of bounds for the numbers in the rule files and checks a parsed JSON document
 * against the rows of one file. Each row names a key path in which "[]" steps into every entry of
 * a table, plus inclusive bounds and a reason text, and marks whether it bounds the value itself
 * or the table's entry count. The private walk follows a row's path through the document and hands
 * each value it reaches to a visitor, together with the key path spelled as a refusal shows it.
 * checkRuleRanges runs that walk for every row of the asked file, in table order, and throws at
 * the first value or count outside its row. forEachRuleValue and ruleRanges expose the same walk
 * and rows to other callers, and ruleFileName maps a row's file to its path under the data folder.
 */
#include "gamedata/rule_ranges.hpp"

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "gamedata/biome.hpp"
#include "gamedata/colosseum_settings.hpp"

namespace ve {

namespace {

// 2^32 - 1, exactly representable as a double; a row bounded 0..kU32 accepts every unsigned 32-bit
// value, so such rows refuse only negatives and values past 32 bits.
constexpr double kU32 = 4294967295.0;
// The least signed 32-bit value, exact in a double; paired with kI32Max, a row spans every int32
// and refuses only values that cannot be held in 32 signed bits.
constexpr double kI32Min = -2147483648.0;
// The greatest signed 32-bit value; together with kI32Min it bounds signed id rows such as
// "spells[].id" and "boss.creature".
constexpr double kI32Max = 2147483647.0;
// Run times stay where one 1/60 s tick still moves a float clock on.
constexpr double kMaxSeconds = 36000.0;
// The same ceiling in run minutes, 36000 / 60 = 600, so minute keys such as "waves[].minute" and
// "tokens.milestones[].minute" cannot name a moment past the greatest allowed run length.
constexpr double kMaxMinutes = kMaxSeconds / 60.0;

using F = RuleFile;

// Ids are only looked up: any value of their type is safe, an unknown one finds nothing.
constexpr const char* kId = "an id: any 32-bit value, an unknown one finds nothing";
// The signed counterpart of kId, used by rows bounded kI32Min..kI32Max; the reason texts below are
// shared so rows of one kind read alike in the table.
constexpr const char* kSignedId = "an id: any signed 32-bit value, an unknown one finds nothing";
// Every row that uses this text bounds its scale to 0..20.
constexpr const char* kScale = "a model scale; larger models fill the screen";
// Most rows that use this text allow 0..1e6, but "enemy.eliteXp" allows only 0..1000, so the text
// does not fix the bounds.
constexpr const char* kFactor = "a multiplier of health, damage or experience, finite in f32";
constexpr const char* kTime = "seconds of a run clock or timer";
// Every row that uses this text is bounded 0..1, inclusive at both ends.
constexpr const char* kChance = "a probability";
// Rows with this text have different ceilings (100, 200 or 1000), so the bound lives in each row,
// not here.
constexpr const char* kSpeed = "metres per second; everything is clamped to the map";
constexpr const char* kRadius = "metres; larger reaches turn hash queries into full scans";
// Every row that uses this text is bounded 0..1000.
constexpr const char* kCount = "a per-run count of tokens or items, summed in 32 bits";
// Price rows use ceilings of 1e4, 1e6 or 1e9 depending on the key; the text only names the unit
// and how sums are held.
constexpr const char* kPrice = "pyreals, summed in 64 bits and capped";
// Every row that uses this text starts at 1, so 1 / scale is at most 1 and never a division by
// zero.
constexpr const char* kNoiseScale = "metres per noise feature; 1 / scale is the frequency";

// The rows, grouped by file; checkRuleRanges filters by file, so a path may repeat across files
// ("player.radius" is a Game row and a Biome row with different bounds). Within a file, rows are
// checked in the order written and the first violation is thrown. The Biome entry-count rows come
// before the rows that walk into those tables, so an oversized table is refused by its count
// before any of its entries is walked. A row whose path reaches an object, such as
// "abilities[].castAnimation" when it holds the "horde" and "pit" members, is skipped by the
// number check, while the deeper rows still reach the members.
constexpr RuleRange kRanges[] = {
    // game.json: the camera block (the rig clamps distances and pitch again).
    {F::Camera, "camera.distance", 0.5, 500, "metres; the far plane grows with it"},
    {F::Camera, "camera.pitch", -89, 89, "degrees; the view turns over at 90"},
    {F::Camera, "camera.minDistance", 0.5, 500, "metres"},
    {F::Camera, "camera.maxDistance", 0.5, 500, "metres"},
    {F::Camera, "camera.minPitch", -89, 89, "degrees"},
    {F::Camera, "camera.maxPitch", -89, 89, "degrees"},
    {F::Camera, "camera.orbitSensitivity", -1, 1, "radians per pixel"},
    {F::Camera, "camera.zoomStep", 0.5, 0.999, "the rig keeps it there"},
    {F::Camera, "camera.followSmoothing", 0, 10, "seconds"},
    {F::Camera, "camera.fov", 10, 150, "degrees; the projection degenerates towards 0 and 180"},
    {F::Camera, "camera.insideCullMargin", 0, 50, "metres"},
    {F::Camera, "camera.lobby.distance", 0.5, 500, "metres"},
    {F::Camera, "camera.lobby.pitch", -89, 89, "degrees"},
    {F::Camera, "camera.lobby.minDistance", 0.5, 500, "metres"},
    {F::Camera, "camera.lobby.maxDistance", 0.5, 500, "metres"},
    {F::Camera, "camera.lobby.minPitch", -89, 89, "degrees"},
    {F::Camera, "camera.lobby.maxPitch", -89, 89, "degrees"},

    // game.json: the run.
    {F::Game, "runSeconds", 1, kMaxSeconds, "overtime grows with the time past it"},
    {F::Game, "bossAtSecond", 0, kMaxSeconds, kTime},
    {F::Game, "lifestone.chargeSeconds", 0, 600, kTime},
    {F::Game, "lifestone.radius", 0, 100, "metres"},
    {F::Game, "lifestone.drainPerSecond", 0, 1000, "charge per second"},
    {F::Game, "lifestone.cooldown", 0, 3600, kTime},
    {F::Game, "lifestone.glowSeconds", 0, 600, kTime},
    {F::Game, "lifestone.modelScale", 0, 20, kScale},
    {F::Game, "lifestone.choices", 0, 8, "cards shown at once"},
    {F::Game, "lifestone.powerups[].spell", kI32Min, kI32Max, kSignedId},
    {F::Game, "lifestone.powerups[].weight", 0, 1000, "weights are summed in f32"},
    {F::Game, "lifestone.powerups[].duration", 0, 3600, kTime},
    {F::Game, "lifestone.powerups[].amount", -100, 1000, "a bonus that stacks per blessing"},
    {F::Game, "lifestone.powerups[].radius", 0, 1000, "metres"},
    {F::Game, "lifestone.powerups[].amountMin", -100, 1000, "a bonus that stacks per blessing"},
    {F::Game, "lifestone.powerups[].amountMax", -100, 1000, "a bonus that stacks per blessing"},
    {F::Game, "lifestone.powerups[].amountStep", 0, 1000, "the step count is saturated"},
    {F::Game, "jump.chargeSeconds", 0, 60, kTime},
    {F::Game, "jump.minHeight", 0, 100, "metres"},
    {F::Game, "jump.maxHeight", 0, 100, "metres"},
    {F::Game, "jump.gravity", 1, 1000, "without it a jump never lands"},
    {F::Game, "jump.airControl", 0, 1000, "a negative share makes the air speed grow without end"},
    {F::Game, "jump.staminaPerSecond", 0, 10000, "stamina per second"},
    {F::Game, "jump.staminaBase", 0, 10000, "stamina"},
    {F::Game, "jump.staminaPerEndurance", 0, 100, "stamina per point"},
    {F::Game, "jump.staminaRegen", 0, 10000, "stamina per second"},
    {F::Game, "jump.staminaRegenPerQuickness", 0, 100, "stamina per second per point"},
    {F::Game, "jump.airJumpFraction", 0, 10, "a share of a full jump"},
    {F::Game, "jump.airJumpStamina", 0, 10000, "stamina"},
    {F::Game, "jump.heightPerPick", 0, 10, "metres"},
    {F::Game, "jump.contactClearance", 0, 100, "metres"},
    {F::Game, "player.setup", 0, kU32, kId},
    {F::Game, "player.baseSpeed", 0, 100, kSpeed},
    {F::Game, "player.speedPerQuickness", -1, 1, "share of speed per point"},
    {F::Game, "player.healthBase", 1, 1e6, "health shares divide by the greatest health"},
    {F::Game, "player.healthPerEndurance", 0, 1000, "health per point"},
    {F::Game, "player.manaBase", 1, 1e6, "mana shares divide by the greatest mana"},
    {F::Game, "player.manaPerSelf", 0, 1000, "mana per point"},
    {F::Game, "player.manaRegen", 0, 1e4, "mana per second"},
    {F::Game, "player.manaRegenPerFocus", 0, 100, "mana per second per point"},
    {F::Game, "player.healthRegen", 0, 1e4, "health per second"},
    {F::Game, "player.pickupRadius", 0, 100, "metres"},
    {F::Game, "player.magnetRadius", 0, 100, "metres"},
    {F::Game, "player.radius", 0.05, 10, "metres"},
    {F::Game, "player.contactInvulnerability", 0, 60, kTime},
    {F::Game, "skills.war.id", kI32Min, kI32Max, kSignedId},
    {F::Game, "skills.war.specializedBonus", -1000, 1000, "skill points"},
    {F::Game, "skills.war.trainedBonus", -1000, 1000, "skill points"},
    {F::Game, "skills.life.id", kI32Min, kI32Max, kSignedId},
    {F::Game, "skills.damagePerSkillPoint", 0, 1, "share of damage per skill point"},
    {F::Game, "skills.skillReference", 0, 10000, "skill points"},
    // Together with the check of the levels' needs: a level never costs less than a hundredth.
    {F::Game, "xp.first", 0.01, 1e6, "the first level's need"},
    {F::Game, "xp.growth", -4, 10, "needs past f32 range are never reached, not looped on"},
    {F::Game, "xp.flat", -1e6, 1e6, "experience per level"},
    {F::Game, "levelUp.choices", 0, 8, "cards shown at once"},
    {F::Game, "levelUp.skillRank", 0, 1000, "ranks per pick"},
    {F::Game, "levelUp.attributeBoost", 0, 1000, "points per pick"},
    {F::Game, "abilities[].spells[]", 0, kU32, kId},
    {F::Game, "abilities[].maxLevel", 0, 1000, "projectiles per cast grow with the level"},
    {F::Game, "abilities[].cooldown", 0, 3600, kTime},
    {F::Game, "abilities[].speed", 0.01, 1000, "projectile lifetimes divide by it"},
    {F::Game, "abilities[].range", 0, 1000, kRadius},
    {F::Game, "abilities[].radius", 0, 50, kRadius},
    {F::Game, "abilities[].splash", 0, 100, kRadius},
    {F::Game, "abilities[].manaScale", 0, 1000, "share of a spell's mana"},
    {F::Game, "abilities[].damageScale", 0, 1e6, kFactor},
    {F::Game, "abilities[].pierce", 0, 127, "a projectile holds at most 127"},
    {F::Game, "abilities[].threshold", 0, 1, "a share of the greatest health"},
    {F::Game, "abilities[].duration", 0, 3600, kTime},
    {F::Game, "abilities[].amount[]", 0, 1e6, "health, armour or damage per level"},
    {F::Game, "abilities[].model", 0, kU32, kId},
    {F::Game, "abilities[].tint[]", 0, 4, "a colour factor"},
    {F::Game, "abilities[].modelScale", 0, 20, kScale},
    {F::Game, "abilities[].sprite", 0, kU32, kId},
    {F::Game, "abilities[].spriteScale", 0, 20, kScale},
    {F::Game, "abilities[].trail", 0, 16, "one sprite instance per afterimage of every projectile"},
    {F::Game, "abilities[].castAnimation", 0, kU32, kId},
    {F::Game, "abilities[].castAnimation.horde", 0, kU32, kId},
    {F::Game, "abilities[].castAnimation.pit", 0, kU32, kId},
    {F::Game, "archetypes[].creatures[]", kI32Min, kI32Max, kSignedId},
    {F::Game, "archetypes[].speed", 0, 100, kSpeed},
    {F::Game, "archetypes[].contactDamageScale", 0, 1e6, kFactor},
    {F::Game, "archetypes[].knockback", 0, 100, "metres per second of push"},
    {F::Game, "archetypes[].radius", 0, 10, kRadius},
    {F::Game, "archetypes[].scale", 0, 20, kScale},
    {F::Game, "archetypes[].triggerRange", 0, 1000, "metres"},
    {F::Game, "archetypes[].telegraph", 0, 60, kTime},
    {F::Game, "archetypes[].dashSpeed", 0, 200, kSpeed},
    {F::Game, "archetypes[].dashTime", 0, 60, kTime},
    {F::Game, "archetypes[].dashCooldown", 0, 600, kTime},
    {F::Game, "archetypes[].dashDamageScale", 0, 1e6, kFactor},
    {F::Game, "tiers.periodSeconds", 0, kMaxSeconds, kTime},
    {F::Game, "tiers.groups[].creatures[]", kI32Min, kI32Max, kSignedId},
    {F::Game, "tiers.groups[].healthScale", 0, 1e6, kFactor},
    {F::Game, "tiers.groups[].damageScale", 0, 1e6, kFactor},
    {F::Game, "miniBoss.atSeconds[]", 0, kMaxSeconds, kTime},
    {F::Game, "miniBoss.scale", 0, 20, kScale},
    {F::Game, "miniBoss.healthScale", 0, 1e6, kFactor},
    {F::Game, "miniBoss.damageScale", 0, 1e6, kFactor},
    {F::Game, "miniBoss.speed", 0, 100, kSpeed},
    {F::Game, "miniBoss.radius", 0, 10, kRadius},
    {F::Game, "miniBoss.xp", 0, 1e6, "experience"},
    {F::Game, "miniBoss.items", 0, 100, "items per giant"},
    {F::Game, "overtime.speedPerMinute", 0, 10, "share of speed per overtime minute"},
    {F::Game, "overtime.spawnPerMinute", 0, 100, "share of the spawn rate per overtime minute"},
    {F::Game, "overtime.maxAlivePerMinute", 0, 10000, "enemies per overtime minute"},
    {F::Game, "choiceOptions.maxPerRun", 0, 1000, "rerolls and skips per run"},
    {F::Game, "choiceOptions.free", 0, 1000, "rerolls and skips per run"},
    {F::Game, "choiceOptions.costs[]", 0, 1e9, "a negative price would pay the player"},
    {F::Game, "enemy.attackInterval", 0, 60, kTime},
    {F::Game, "enemy.healthPerMinute", 0, 100, "share of health per run minute"},
    {F::Game, "enemy.damagePerMinute", 0, 100, "share of damage per run minute"},
    {F::Game, "enemy.xpPerLevel", 0, 100, "experience per creature level"},
    {F::Game, "enemy.eliteHealth", 0, 1e6, kFactor},
    {F::Game, "enemy.eliteDamage", 0, 1e6, kFactor},
    {F::Game, "enemy.eliteScale", 0, 10, "scales the radius too"},
    {F::Game, "enemy.eliteXp", 0, 1000, kFactor},
    {F::Game, "enemy.deathLinger", 0, 60, kTime},
    {F::Game, "boss.creature", kI32Min, kI32Max, kSignedId},
    {F::Game, "boss.shrineRadius", 0, 1000, "metres"},
    {F::Game, "boss.shrineOpensAt", 0, kMaxSeconds, kTime},
    {F::Game, "boss.scale", 0, 20, kScale},
    {F::Game, "boss.health", 1, 1e9, "health"},
    {F::Game, "boss.contactDamage", 0, 1e6, "damage"},
    {F::Game, "boss.speed", 0, 100, kSpeed},
    {F::Game, "boss.radius", 0, 20, kRadius},
    {F::Game, "boss.phase2Speed", 0, 100, kSpeed},
    {F::Game, "boss.patternCooldown", 0, 3600, kTime},
    {F::Game, "boss.phase2CooldownScale", 0, 10, "share of the cooldown"},
    {F::Game, "boss.chargeTelegraph", 0, 60, kTime},
    {F::Game, "boss.chargeSpeed", 0, 200, kSpeed},
    {F::Game, "boss.chargeTime", 0, 60, kTime},
    {F::Game, "boss.ringSpeed", 0.1, 1000, "ring lifetimes divide by it"},
    {F::Game, "boss.ringDamage", 0, 1e6, "damage"},
    {F::Game, "boss.ringRange", 0, 1000, "metres"},
    {F::Game, "boss.ringCount", 0, 256, "projectiles made in one tick"},
    {F::Game, "boss.phase2RingCount", 0, 256, "projectiles made in one tick"},
    {F::Game, "boss.summonCount", 0, 64, "enemies made in one tick"},
    {F::Game, "boss.phase2SummonCount", 0, 64, "enemies made in one tick"},
    {F::Game, "portal.setup", 0, kU32, kId},
    {F::Game, "portal.radius", 0, 100, "metres"},
    {F::Game, "pickup.setup", 0, kU32, kId},
    {F::Game, "pickup.scale", 0, 20, kScale},
    {F::Game, "pickup.eliteScale", 0, 20, kScale},
    {F::Game, "rewards.perKill", 0, 1e6, kPrice},
    {F::Game, "rewards.perLevel", 0, 1e6, kPrice},
    {F::Game, "rewards.victoryBonus", 0, 1e9, kPrice},
    {F::Game, "rewards.deathShare", 0, 1, "a share"},

    // game.json: the Pit bout.
    {F::Pit, "pit.healthScale", 0.1, 1000, "health shares divide by the scaled health"},
    {F::Pit, "pit.arenaRadius", 0, 1000, "metres"},
    {F::Pit, "pit.trickleInterval", 0, 3600, kTime},
    {F::Pit, "pit.cloneSpeed", 0, 100, kSpeed},
    {F::Pit, "pit.casterRange", 0, 1000, "metres"},
    {F::Pit, "pit.meleeRange", 0, 100, "metres"},
    {F::Pit, "pit.rangeSlack", 0, 100, "metres"},
    {F::Pit, "pit.healThreshold", 0, 1, "a share of the greatest health"},
    {F::Pit, "pit.dodgeWindow", 0, 10, kTime},
    {F::Pit, "pit.dodgeRadius", 0, 100, "metres"},
    {F::Pit, "pit.reaction[]", 0, 10, kTime},
    {F::Pit, "pit.aimError[]", 0, 6.3, "radians"},

    // game.json: the Pit stands.
    {F::Colosseum, "colosseum.size", kMinColosseumSize, kMaxColosseumSize,
     "the stands map has size x size cells"},
    {F::Colosseum, "colosseum.arenaRadius", 0, 500, "metres"},
    {F::Colosseum, "colosseum.firstTierHeight", 0, 100, "metres"},
    {F::Colosseum, "colosseum.tierRise", 0, 100, "metres"},
    {F::Colosseum, "colosseum.tierWidth", 0, 100, "metres"},
    {F::Colosseum, "colosseum.rampWidth", 0, 100, "metres"},
    {F::Colosseum, "colosseum.tiers", 0, 64, "tiers"},
    {F::Colosseum, "colosseum.outerWallHeight", 0, 200, "metres"},
    {F::Colosseum, "colosseum.outerWallWidth", 0, 200, "metres"},
    {F::Colosseum, "colosseum.wallModel", 0, kU32, kId},
    {F::Colosseum, "colosseum.columnModel", 0, kU32, kId},
    {F::Colosseum, "colosseum.wallSegments", 0, 256, "one placed model each"},
    {F::Colosseum, "colosseum.columns", 0, 256, "one placed model each"},
    {F::Colosseum, "colosseum.wallScale", 0, 20, kScale},
    {F::Colosseum, "colosseum.columnScale", 0, 20, kScale},

    // waves.json
    {F::Waves, "waves[].minute", 0, kMaxMinutes, "run minutes"},
    {F::Waves, "waves[].spawnPerSecond", 0, 1000, "enemies per second"},
    {F::Waves, "waves[].maxAlive", 0, 10000, "live enemies; the director stops at 1400 anyway"},
    {F::Waves, "waves[].mix[]", 0, 1000, "weights are summed in f32"},
    {F::Waves, "waves[].group", 1, 100, "enemies per pack; 0 would never pay off the spawn debt"},

    // vem/creatures.json
    {F::Creatures, "creatures[].wcid", kI32Min, kI32Max, kSignedId},
    {F::Creatures, "creatures[].setup", 0, kU32, kId},
    {F::Creatures, "creatures[].paletteBase", 0, kU32, kId},
    {F::Creatures, "creatures[].clothingBase", 0, kU32, kId},
    {F::Creatures, "creatures[].paletteTemplate", 0, kU32, kId},
    {F::Creatures, "creatures[].shade", 0, 1, "a palette shade"},
    {F::Creatures, "creatures[].level", 0, 1000, "damage and experience grow with it"},
    {F::Creatures, "creatures[].health", 0, 1e9, "health"},
    {F::Creatures, "creatures[].maxDamage", 0, 1e6, "damage"},
    {F::Creatures, "creatures[].baseArmor", 0, 1e6, "armour"},
    {F::Creatures, "creatures[].runSkill", 0, kU32, kId},

    // vem/spells.json
    {F::Spells, "spells[].id", kI32Min, kI32Max, kSignedId},
    {F::Spells, "spells[].damageType", 0, kU32, "a bit mask"},
    {F::Spells, "spells[].baseIntensity", 0, 1e6, "damage"},
    {F::Spells, "spells[].variance", 0, 1e6, "damage"},
    {F::Spells, "spells[].numProjectiles", 0, 256, "projectiles made in one tick"},
    {F::Spells, "spells[].spreadAngle", 0, 360, "degrees"},
    {F::Spells, "spells[].projectileSetup", 0, kU32, kId},
    {F::Spells, "spells[].maxVelocity", 0, 1000, kSpeed},

    // biomes/grassland.json
    // Tables of the biome that multiply the work of a start: each is read into memory, its models
    // loaded and placed; the bounds keep the densest biome inside them starting in seconds.
    {F::Biome, "terrain.layers", 0, kMaxTerrainLayers, "four are drawn; each is a 512 x 512 texture", true},
    {F::Biome, "scatter", 0, kMaxScatterLayers, "each samples and fills the whole map", true},
    {F::Biome, "scatter[].models", 0, kMaxScatterModels, "loaded at start, weighed per prop", true},
    {F::Biome, "landmarks.templates", 0, kMaxLandmarkTemplates, "their models are loaded at start", true},
    {F::Biome, "landmarks.templates[].parts", 0, kMaxLandmarkParts, "each is placed once per landmark", true},
    {F::Biome, "terrain.tileMeters", 0.1, 1000, "metres per texture repeat"},
    {F::Biome, "terrain.lushNoiseScale", 1, 1e5, kNoiseScale},
    {F::Biome, "terrain.lushThreshold", -2, 2, "noise values lie in -1..1"},
    {F::Biome, "terrain.rockSlopeStart", 0, 100, "a slope"},
    {F::Biome, "terrain.rockSlopeFull", 0, 100, "a slope"},
    {F::Biome, "terrain.rockHeightStart", -1000, 1000, "metres"},
    {F::Biome, "terrain.pathWidth", 0.5, 50, "path distances divide by it"},
    {F::Biome, "heightmap.baseScale", 1, 1e5, kNoiseScale},
    {F::Biome, "heightmap.baseOctaves", 0, kMaxNoiseOctaves, "one noise pass over the map each"},
    // Taller terrain is drawn as walls across the screen: frames slow down by whole seconds.
    {F::Biome, "heightmap.baseAmplitude", 0, 60, "metres"},
    {F::Biome, "heightmap.ridgeScale", 1, 1e5, kNoiseScale},
    {F::Biome, "heightmap.ridgeOctaves", 0, kMaxNoiseOctaves, "one noise pass over the map each"},
    {F::Biome, "heightmap.ridgeAmplitude", 0, 100, "metres"},
    {F::Biome, "heightmap.ridgeMaskScale", 1, 1e5, kNoiseScale},
    {F::Biome, "heightmap.detailScale", 1, 1e5, kNoiseScale},
    {F::Biome, "heightmap.detailAmplitude", 0, 10, "metres"},
    {F::Biome, "heightmap.spawnRadius", 0, 100, "metres"},
    {F::Biome, "heightmap.arenaRadius", 0, 100, "metres"},
    {F::Biome, "heightmap.flattenBlend", 0.1, 500, "flattening divides by it"},
    {F::Biome, "heightmap.edgeWidth", 0, 100, "metres"},
    {F::Biome, "heightmap.edgeHeight", 0, 150, "metres"},
    {F::Biome, "fog.color[]", 0, 1, "a colour"},
    {F::Biome, "fog.start", 0, 1e5, "metres"},
    {F::Biome, "fog.end", 0, 1e5, "metres"},
    {F::Biome, "sun.direction[]", -1, 1, "a direction"},
    {F::Biome, "sun.ambient", 0, 4, "a light factor"},
    {F::Biome, "sun.diffuse", 0, 4, "a light factor"},
    {F::Biome, "player.maxSlope", 0, 10, "a slope"},
    {F::Biome, "player.radius", 0.05, 5, "metres"},
    {F::Biome, "scatter[].spacing", kMinPlacementSpacing, 600,
     "one Poisson cell per spacing; a tiny one fills memory"},
    {F::Biome, "scatter[].density", 0, 10, "a share of the candidates"},
    {F::Biome, "scatter[].maxSlope", 0, 100, "a slope"},
    {F::Biome, "scatter[].models[].weight", 0, 1000, "weights are summed in f32"},
    {F::Biome, "scatter[].models[].scale[]", 0, 20, kScale},
    {F::Biome, "landmarks.count[]", 0, kMaxPlacedCount, "each is tried against every one before it"},
    {F::Biome, "landmarks.minSpacing", 0, 1000, "metres"},
    {F::Biome, "landmarks.templates[].radius", 0, 200, "metres"},
    {F::Biome, "landmarks.templates[].parts[].at[]", -1000, 1000, "metres"},
    {F::Biome, "landmarks.templates[].parts[].yaw", -3600, 3600, "degrees"},
    // 0 places none; between 0 and 1 m is refused by the loader as well.
    {F::Biome, "interactables.chest.spacing", 0, 1000, "one candidate per spacing square"},
    {F::Biome, "interactables.shrine.spacing", 0, 1000, "one candidate per spacing square"},
    {F::Biome, "interactables.shrine.scale", 0, 20, kScale},
    {F::Biome, "interactables.lifestone.count", 0, kMaxPlacedCount,
     "each is tried against every one before it"},
    {F::Biome, "interactables.lifestone.pitCount", 0, kMaxPlacedCount,
     "each is tried against every one before it"},
    {F::Biome, "interactables.lifestone.scale", 0, 20, kScale},
    {F::Biome, "bossArena.distance[]", 0, 1, "a share of half the map"},

    // progression.json
    {F::Progression, "schemaVersion", 0, 1e6, "written into build exports"},
    {F::Progression, "lockedAttributeBase", 0, 1000, "attribute points; speed and health grow with them"},
    {F::Progression, "coreAttributeCount", 0, 6, "attributes"},
    {F::Progression, "skillUnlockCost.classSkill", 0, 1000, kCount},
    {F::Progression, "skillUnlockCost.otherSkill", 0, 1000, kCount},
    {F::Progression, "specializeCost", 0, 1000, kCount},
    {F::Progression, "spellLevelSkill[]", 0, 1e6, "skill points"},
    {F::Progression, "specializedOnlyFromLevel", 0, 1000, "an ability level"},
    {F::Progression, "magicSkills.war", 0, kU32, kId},
    {F::Progression, "magicSkills.life", 0, kU32, kId},
    {F::Progression, "runSkills[].id", 0, kU32, kId},
    {F::Progression, "runSkills[].perRank", -1, 1, "a share per rank"},
    {F::Progression, "specializedRankBonus", 0, 100, "a rank factor"},
    {F::Progression, "tokens.bossKill.attribute", 0, 1000, kCount},
    {F::Progression, "tokens.bossKill.skill", 0, 1000, kCount},
    {F::Progression, "tokens.victory.specialization", 0, 1000, kCount},
    {F::Progression, "tokens.milestones[].minute", 0, kMaxMinutes, "run minutes"},
    {F::Progression, "tokens.milestones[].attribute", 0, 1000, kCount},
    {F::Progression, "tokens.milestones[].skill", 0, 1000, kCount},
    {F::Progression, "drops.eliteItemChance", 0, 1, kChance},
    {F::Progression, "drops.eliteSkillTokenChance", 0, 1, kChance},
    {F::Progression, "drops.eliteSpecializationChance", 0, 1, kChance},
    {F::Progression, "drops.bossItems", 0, 20, "a run keeps at most 20 items"},
    {F::Progression, "drops.chestItems", 0, 20, "a run keeps at most 20 items"},
    {F::Progression, "drops.chestXp", 0, 1e6, "experience"},
    {F::Progression, "drops.chestRadius", 0, 100, "metres"},
    {F::Progression, "drops.deathKeepChance", 0, 1, kChance},
    {F::Progression, "starterItems[]", 0, kU32, kId},
    {F::Progression, "classWeapons[]", 0, kU32, kId},
    {F::Progression, "rarity.rare[]", 0, kU32, kId},
    {F::Progression, "rarity.legendary[]", 0, kU32, kId},
    {F::Progression, "itemBonuses.caster.damagePctBase", 0, 1000, "percent"},
    {F::Progression, "itemBonuses.caster.damagePctPerElementalMod", 0, 1000, "percent"},
    {F::Progression, "itemBonuses.caster.manaRegenPerConversion", 0, 1000, "mana per second"},
    {F::Progression, "itemBonuses.melee.damagePctPerDamage", 0, 1000, "percent"},
    {F::Progression, "itemBonuses.melee.meleeDamagePerDamage", 0, 1000, "damage"},
    {F::Progression, "itemBonuses.missile.damagePctPerMod", 0, 1000, "percent"},
    {F::Progression, "itemBonuses.missile.missileDamagePerMod", 0, 1000, "damage"},
    {F::Progression, "itemBonuses.armor.armorPerLevel", 0, 1, "a share per armour level"},
    {F::Progression, "itemBonuses.armor.maxArmor", 0, 1, "a share"},
    {F::Progression, "itemBonuses.Ring.maxMana", 0, 1e4, "mana"},
    {F::Progression, "itemBonuses.Wrist.maxHealth", 0, 1e4, "health"},
    {F::Progression, "itemBonuses.Neck.maxHealth", 0, 1e4, "health"},
    {F::Progression, "itemBonuses.Neck.healthRegen", 0, 1000, "health per second"},
    {F::Progression, "shop.upgradePerLevel", 0, 10, "a share per level"},
    {F::Progression, "shop.upgradeBaseCost", 0, 1e6, kPrice},
    {F::Progression, "shop.upgradeCostGrowth", 0, 10, "a factor per level"},
    {F::Progression, "shop.upgradeMaxLevel", 0, 100, "item levels"},
    {F::Progression, "shop.priceBase", 0, 1e6, kPrice},
    {F::Progression, "shop.pricePerArmor", 0, 1e4, kPrice},
    {F::Progression, "shop.pricePerDamage", 0, 1e4, kPrice},
    {F::Progression, "shop.pricePerMod", 0, 1e6, kPrice},
    {F::Progression, "shop.priceOverrides[]", 0, 1e9, kPrice},
    {F::Progression, "shop.stockSize", 0, 100, "items offered"},
    {F::Progression, "pitRewards.winPyreals", 0, 1e6, kPrice},
    {F::Progression, "pitRewards.winPyrealsPerOpponentLevel", 0, 1e4, kPrice},
    {F::Progression, "pitRewards.lossPyreals", 0, 1e6, kPrice},
    {F::Progression, "pitRewards.itemChance", 0, 1, kChance},

    // vem/items.json
    {F::Items, "items[].wcid", 0, kU32, kId},
    {F::Items, "items[].weenieType", kI32Min, kI32Max, "a legacy type number"},
    {F::Items, "items[].setup", 0, kU32, kId},
    {F::Items, "items[].icon", 0, kU32, kId},
    {F::Items, "items[].validLocations", 0, kU32, "a bit mask"},
    {F::Items, "items[].armorLevel", 0, 1e5, "armour; bonuses and prices grow with it"},
    {F::Items, "items[].damage", 0, 1e5, "damage; bonuses and prices grow with it"},
    {F::Items, "items[].elementalDamageMod", 0, 100, "a factor"},
    {F::Items, "items[].manaConversionMod", 0, 100, "a factor"},
    {F::Items, "items[].damageMod", 0, 100, "a factor"},
};

// Formats a bound for an error message; "%.10g" keeps ten significant digits, so 4294967295,
// -2147483648 and 1000000000 print in full, and 0.999 prints as "0.999" without trailing zeros.
std::string numberText(double v) {
  char text[32];
  // snprintf never writes past the 32 bytes and always terminates the text; ten significant digits
  // plus sign and exponent fit well inside.
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

using Visit = std::function<void(const Json&, const std::string&)>;

// Walks `value` along `path` (the part of a row's path still to go), visiting every value the
// path ends at with its key path as shown to the player.
void walk(const Json& value, std::string_view path, const std::string& shown, const Visit& visit) {
  // The path is used up: this value is the one the row describes, and `shown` already holds its
  // full key path.
  if (path.empty()) {
    visit(value, shown);
    return;
  }
  // A "[]" step fans out over the current value's entries; the step and a following '.' are
  // removed, so "[].spell" continues as "spell".
  if (path.substr(0, 2) == "[]") {
    std::string_view rest = path.substr(2);
    if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
    // Array entries are named by index, so "abilities" then "[]" then "trail" is shown as
    // "abilities[2].trail" for the third element.
    if (value.is_array()) {
      for (size_t i = 0; i < value.size(); ++i) walk(value[i], rest, shown + "[" + std::to_string(i) + "]", visit);
    } else if (value.is_object()) {
      // Object entries are named by member key, giving "archetypes.brute.speed" for member
      // "brute".
      for (auto it = value.begin(); it != value.end(); ++it) walk(it.value(), rest, shown + "." + it.key(), visit);
    } else if (!value.is_null()) {
      // A scalar where a table is expected is walked as a one-entry table under the same name,
      // matching entryCount; null yields nothing, so an explicit null table is never checked.
      walk(value, rest, shown, visit);  // a lone value is a table of one
    }
    // Returning here keeps the key-step code below from treating "[]" as a key.
    return;
  }
  // Splits off the next key, which ends at the first '.' or '['. Example:
  // "lifestone.powerups[].spell" gives key "lifestone" and rest "powerups[].spell", then key
  // "powerups" and rest "[].spell", then the "[]" branch with "spell".
  const size_t end = path.find_first_of(".[");
  const std::string key(path.substr(0, end));
  // With no separator left the key was the path's last step, so the rest is empty and the child
  // found is visited directly.
  std::string_view rest = end == std::string_view::npos ? std::string_view() : path.substr(end);
  // A '.' separator is dropped here, but a '[' is kept so the next call takes the "[]" branch.
  if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
  // The first key is shown without a leading dot. When findKey yields no child, nothing is
  // visited, so an absent key passes every row that reaches through it.
  if (const Json* child = findKey(value, key.c_str())) walk(*child, rest, shown.empty() ? key : shown + "." + key, visit);
}

}  // namespace

// A table's entry count as the walk fans out over it. Example: an array of three layers counts 3,
// an object with two members counts 2, a single number counts 1 and null counts 0.
size_t entryCount(const Json& table) {
  if (table.is_null()) return 0;
  // is_structured covers arrays and objects, whose size is their element or member count; every
  // other non-null value counts as one entry.
  return table.is_structured() ? table.size() : 1;
}

// The span views the static array, so it stays valid for the whole program and lists rows in the
// order written.
std::span<const RuleRange> ruleRanges() { return kRanges; }

// Maps a row's file to the JSON file it is read from; the camera, Pit and colosseum blocks are all
// parts of game.json.
const char* ruleFileName(RuleFile file) {
  switch (file) {
    case RuleFile::Waves:
      return "waves.json";
    case RuleFile::Creatures:
      return "vem/creatures.json";
    case RuleFile::Spells:
      return "vem/spells.json";
    case RuleFile::Biome:
      return "biomes/grassland.json";
    case RuleFile::Progression:
      return "progression.json";
    case RuleFile::Items:
      return "vem/items.json";
    // Game, Camera, Pit and Colosseum all reach this branch and share "game.json".
    default:
      return "game.json";
  }
}

// Starts with an empty shown path so the first key appears bare, exactly as checkRuleRanges names
// it in its messages.
void forEachRuleValue(const Json& doc, const RuleRange& row, const Visit& visit) { walk(doc, row.path, "", visit); }

// Scans the whole table on each call and acts only on the rows of `file`; the first failing value
// throws, so later values and rows are not checked after a refusal. shownName is only used as the
// message prefix.
void checkRuleRanges(const Json& doc, RuleFile file, const std::string& shownName) {
  for (const RuleRange& row : kRanges) {
    if (row.file != file) continue;
    // The visitor captures the row by reference; the walk calls it synchronously, so the reference
    // stays valid.
    walk(doc, row.path, "", [&](const Json& value, const std::string& shown) {
      // A count row compares the number of entries with its bounds instead of reading the value as
      // a number; a table that a row's path never reaches is not counted at all.
      if (row.entries) {
        const auto count = static_cast<double>(entryCount(value));
        // Both bounds are inclusive: a row of 0..4 accepts four entries and refuses a fifth.
        if (count >= row.least && count <= row.most) return;
        // With a positive least the message gives the full range; with 0 only the ceiling matters,
        // e.g. "scatter" must hold "at most" its ceiling of entries.
        const std::string bounds = row.least > 0.0 ? numberText(row.least) + ".." + numberText(row.most)
                                                   : "at most " + numberText(row.most);
        throw std::runtime_error(shownName + ": \"" + shown + "\" must hold " + bounds + " entries");
      }
      // Only numbers and booleans are range-checked; strings, arrays, objects and null return
      // without complaint.
      double v;
      if (value.is_number()) {
        // Integers of either sign are read as doubles, so a value like 4294967296 is still
        // compared exactly against kU32 and refused.
        v = value.get<double>();
      } else if (value.is_boolean()) {
        v = value.get<bool>() ? 1.0 : 0.0;  // the readers take true as 1
      } else {
        return;
      }
      // Inclusive comparison: "runSeconds" of exactly 1 passes, while 0.5 fails its lower bound of
      // 1.
      if (v >= row.least && v <= row.most) return;
      // Example: with shownName "game.json" and "abilities[2].pierce" set to 200, the message
      // reads game.json: "abilities[2].pierce" must lie in 0..127.
      throw std::runtime_error(shownName + ": \"" + shown + "\" must lie in " + numberText(row.least) + ".." +
                               numberText(row.most));
    });
  }
}

}  // namespace ve
