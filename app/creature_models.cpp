/*
 * Bakes each configured creature with its resolved look, uploads it and records its slot, then
 * bakes the player setup as the clone in the slot after them. A slot is an index shared by
 * animInfos and creatureModels, since both are pushed together. A creature that fails to bake
 * takes no slot, so the creatures after it move down one slot.
 */
#include "app/creature_models.hpp"

#include "app/creature_look.hpp"
#include "app/startup_messages.hpp"
#include "render/skinned_baking.hpp"

namespace ve {
namespace {

constexpr float kCreatureRadius = 0.55f;

}  // namespace

EnemyAnimInfo animInfoOf(const BakedModel& model, float radius) {
  EnemyAnimInfo info;
  info.walkSpeed = model.walkSpeed;
  info.runSpeed = model.runSpeed;
  info.radius = radius;
  // A clip slot that is negative or past the animation's clip list leaves that entry's duration at
  // its default.
  for (size_t i = 0; i < info.clipSeconds.size(); ++i) {
    const int32_t clip = model.clipSlots[i];
    if (clip >= 0 && static_cast<size_t>(clip) < model.animation.clips.size())
      info.clipSeconds[i] = model.animation.clips[static_cast<size_t>(clip)].duration;
  }
  return info;
}

size_t bakeRunModels(const DatSet& datSet, DatCache& cache, MotionIndex& motionIndex,
                     const ModelRenderer& renderer, const GameConfig& config, RunSetup& setup,
                     RunModels& models, std::FILE* errors) {
  size_t loaded = 0;
  for (const CreatureDef& creature : config.creatures) {
    ModelOverrides look;
    const bool hasLook = resolveCreatureLook(datSet, cache, creature, look);
    BakedModel model;
    std::string error;
    if (!bakeSkinnedModel(cache, motionIndex, creature.setup, creature.name, model, &error, 0, false,
                          hasLook ? &look : nullptr)) {
      std::fprintf(errors, "creature %u %s not loaded: %s\n", static_cast<uint32_t>(creature.wcid),
                   printableText(creature.name).c_str(), error.c_str());
      continue;
    }
    // The slot is read before the push, so it is this model's index in both vectors.
    const auto slot = static_cast<int32_t>(models.animInfos.size());
    // The boss keeps its configured radius; every other creature uses kCreatureRadius.
    const bool boss = creature.wcid == config.boss.creature;
    models.animInfos.push_back(animInfoOf(model, boss ? config.boss.radius : kCreatureRadius));
    setup.creatureModels.push_back({creature.wcid, slot});
    if (boss) setup.bossModelSlot = slot;
    renderer.upload(model);
    models.creatureModels.push_back(std::move(model));
    ++loaded;
  }

  BakedModel clone;
  // The clone is baked from the player's setup with kMotionCastSpell, no look overrides and no
  // error text. A failed bake leaves cloneModelSlot untouched, though cloneModelSetup is still set
  // below.
  if (bakeSkinnedModel(cache, motionIndex, config.player.setup, "Clone", clone, nullptr, kMotionCastSpell,
                       false, nullptr)) {
    setup.cloneModelSlot = static_cast<int32_t>(models.animInfos.size());
    models.animInfos.push_back(animInfoOf(clone, kCloneRadius));
    renderer.upload(clone);
    models.creatureModels.push_back(std::move(clone));
  }
  models.cloneModelSetup = config.player.setup;
  return loaded;
}

}  // namespace ve
