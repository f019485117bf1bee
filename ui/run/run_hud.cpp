/*
 * Draws the in-run HUD from a read-only Run. drawRunHud takes the main viewport's work area, draws
 * the experience strip and then calls the panel helpers in turn into the background draw list, so
 * later panels paint over earlier ones; the banner goes last into the foreground list. Every
 * helper shares one WorkArea and scales its design-unit offsets by its u. drawStatusList
 * separately stacks status messages in the foreground list, fading each by its remaining seconds.
 */
#include "ui/run/run_hud.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "ui/run/work_area.hpp"
#include "platform/bounded_text.hpp"
#include "run/run.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

using uicolour::kGold;
using uicolour::kPale;
using uicolour::kPanelFill;
using uicolour::kWhite;
// HUD-only colours in ImGui's packed ImU32 form; kAlarm marks an overtime clock and kWaveHot an
// overtime or elite wave line.
constexpr ImU32 kAlarm = 0xFF465AFF;
constexpr ImU32 kWaveNormal = 0xFFAABEC8;
constexpr ImU32 kWaveHot = 0xFF5A96FF;
constexpr ImU32 kGiantName = 0xFF6EAAFF;
constexpr ImU32 kEnraged = 0xFF5078FF;
constexpr ImU32 kMagicLine = 0xFFB4C8D2;
constexpr ImU32 kLifestone = 0xFFFFD796;
constexpr ImU32 kLifestoneFill = 0xE61E0E08;
constexpr ImU32 kBuffFill = 0xDC1E0E08;

// A centred panel with a title line and a health bar under it (opponent, giant, boss).
void namedHealthPanel(UiContext& ui, ImDrawList* dl, const WorkArea& a, float widthShare, const char* name,
                      ImU32 nameColour, float fraction, const char* barText) {
  // The width is a share of the work area: widthShare 0.42 on a 1000-wide area gives a 420-wide
  // panel starting at x0 + 290, with its top 48u down, below the experience strip.
  const float u = a.u;
  const float width = widthShare * a.w;
  const ImVec2 min(a.x0 + (a.w - width) / 2.0f, a.y0 + 48.0f * u);
  ui.drawPanel(dl, min, ImVec2(min.x + width, min.y + 52.0f * u), kPanelFill);
  drawTextCentered(dl, ui.bodyFont, 16.0f * u, ImVec2(min.x + width / 2.0f, min.y + 15.0f * u), nameColour, name);
  // The bar is inset 6u on each side, so it is the panel width minus 12u; fraction is passed
  // through as the caller computed it.
  ui.drawVitalBar(dl, 0, ImVec2(min.x + 6.0f * u, min.y + 28.0f * u), width - 12.0f * u, fraction, barText);
}

void drawTimer(UiContext& ui, ImDrawList* dl, const WorkArea& a, const Run& run) {
  const float u = a.u;
  ui.drawPanel(dl, a.at(a.w - 160.0f * u, 10.0f * u), a.at(a.w - 10.0f * u, 94.0f * u), kPanelFill);
  const float cx = a.x0 + a.w - 85.0f * u;
  // A pit bout never counts down; otherwise the clock counts down only when the roster is valid,
  // against runSeconds scaled by the setup's timeline scale.
  const bool pit = run.setup.pitBout != 0;
  const bool countdown = !pit && run.rosterValid;
  const RunClock clock = runClock(countdown, run.setup.timelineScale * run.config->runSeconds, run.seconds);
  // Overtime switches the clock from gold to the alarm colour.
  drawTextCentered(dl, ui.titleFont, 30.0f * u, ImVec2(cx, a.y0 + 34.0f * u), clock.overtime ? kAlarm : kGold,
                   clock.text);
  const auto kills = boundedText<64>("Kills %u", static_cast<unsigned>(run.kills));
  drawTextCentered(dl, ui.bodyFont, 16.0f * u, ImVec2(cx, a.y0 + 60.0f * u), kPale, kills.c_str());
  const int32_t wave = run.waveIndex();
  const std::vector<WaveDef>& waves = run.config->waves;
  // The elite flag is read only when waveIndex falls inside the config's wave list; a negative or
  // too large index counts as not elite.
  const bool elite = wave >= 0 && static_cast<size_t>(wave) < waves.size() && waves[static_cast<size_t>(wave)].elite;
  const std::string line = waveLine(pit, clock.overtime, wave, elite);
  drawTextCentered(dl, ui.smallFont, 14.0f * u, ImVec2(cx, a.y0 + 78.0f * u), clock.overtime || elite ? kWaveHot : kWaveNormal,
                   line.c_str());
}

void drawThreats(UiContext& ui, ImDrawList* dl, const WorkArea& a, const Run& run) {
  const EnemyColumns& enemies = run.sim->enemies;
  // In a pit bout the opponent's panel replaces both the giant and boss panels, hence the early
  // return.
  if (run.setup.pitBout) {
    const CloneSnapshot& o = run.setup.opponent;
    const auto title = boundedText<160>("%s  -  %s %s  -  level %d", o.name.c_str(), o.heritage.c_str(),
                                        o.className.c_str(), o.level);
    const float health = run.cloneHealth();
    const auto bar = boundedText<64>("%.0f / %.0f", static_cast<double>(health), static_cast<double>(run.cloneMaxHealth));
    // The max with 1 keeps a zero max health from dividing by zero.
    namedHealthPanel(ui, dl, a, 0.42f, title.c_str(), kGold, health / std::max(run.cloneMaxHealth, 1.0f), bar.c_str());
    return;
  }
  const int32_t giant = run.findMarkedEnemy();
  // A marked enemy's panel is hidden while a boss is active, and an index beyond the enemy columns
  // is ignored.
  if (giant >= 0 && !run.bossActive && static_cast<size_t>(giant) < enemies.size()) {
    const auto title = boundedText<96>("Giant %s", run.giantName.c_str());
    const size_t g = static_cast<size_t>(giant);
    namedHealthPanel(ui, dl, a, 0.36f, title.c_str(), kGiantName,
                     enemies.health[g] / std::max(enemies.maxHealth[g], 1.0f), "");
  }
  if (run.bossActive && run.bossIndex >= 0 && static_cast<size_t>(run.bossIndex) < enemies.size()) {
    // If the boss creature is not in the config, the title falls back to "Boss".
    const CreatureDef* creature = run.config->findCreature(run.config->boss.creature);
    const auto title =
        boundedText<96>("%s%s", creature ? creature->name.c_str() : "Boss", run.bossEnraged ? "  (enraged)" : "");
    const size_t b = static_cast<size_t>(run.bossIndex);
    namedHealthPanel(ui, dl, a, 0.42f, title.c_str(), run.bossEnraged ? kEnraged : kGold,
                     enemies.health[b] / enemies.maxHealth[b], "");
  }
}

void drawVitals(UiContext& ui, ImDrawList* dl, const WorkArea& a, const Run& run) {
  const float u = a.u;
  const float left = a.x0 + 15.0f * u;
  // The panel sits 94u above the bottom; the 290u bars start 15u from the left inside a 300u panel
  // that starts at 10u.
  const float top = a.y0 + a.h - 94.0f * u;
  const float bar = 290.0f * u;
  ui.drawPanel(dl, ImVec2(a.x0 + 10.0f * u, top), ImVec2(a.x0 + 310.0f * u, top + 84.0f * u), kPanelFill);
  // kind picks the bar style in drawVitalBar; y is in design units below the panel top.
  auto vital = [&](uint8_t kind, float y, float value, float maximum) {
    const auto text = boundedText<64>("%.0f / %.0f", static_cast<double>(value), static_cast<double>(maximum));
    ui.drawVitalBar(dl, kind, ImVec2(left, top + y * u), bar, value / maximum, text.c_str());
  };
  vital(0, 5.0f, run.health, run.maxHealth());
  vital(1, 23.0f, run.stamina, run.maxStamina());
  const float charge = run.jumpCharge;
  // While a jump charges, a strip under the stamina bar fills with the charge and an outline
  // around the stamina bar brightens with alpha 140 + 115 × charge, clamped to 0..255; charge 0.5
  // gives 197 and the label "Jump 50%".
  if (charge > 0.0f) {
    dl->AddRectFilled(ImVec2(left, top + 34.0f * u), ImVec2(left + bar * charge, top + 39.0f * u), 0xE6DCFAFF);
    const ImU32 alpha = static_cast<ImU32>(std::clamp(140.0f + 115.0f * charge, 0.0f, 255.0f));
    // The clamped alpha goes into the top byte of the outline colour.
    dl->AddRect(ImVec2(left, top + 23.0f * u), ImVec2(left + bar, top + 39.0f * u), (alpha << 24) | 0x96E6FF, 0.0f, 0,
                a.h / 600.0f);
    const auto text = boundedText<64>("Jump %.0f%%", static_cast<double>(charge * 100.0f));
    drawTextAt(dl, ui.smallFont, 14.0f * u, ImVec2(left + 8.0f * u, top + 24.0f * u), kWhite, text.c_str());
  }
  vital(2, 41.0f, run.mana, run.maxMana());
  // "Regen" and "Armor" are appended only while their timers are positive.
  const auto magic = boundedText<64>("War %.0f  Life %.0f%s%s", static_cast<double>(run.warMagicLevel()),
                                     static_cast<double>(run.lifeMagicLevel()), run.healSeconds > 0.0f ? "  Regen" : "",
                                     run.shieldSeconds > 0.0f ? "  Armor" : "");
  drawTextAt(dl, ui.smallFont, 14.0f * u, ImVec2(a.x0 + 20.0f * u, top + 61.0f * u), kMagicLine, magic.c_str());
}

void drawAirJumps(UiContext& ui, ImDrawList* dl, const WorkArea& a, const Run& run) {
  const AirJumpPips pips = airJumpPips(run.airJumps);
  // airJumpPips turns the air-jump count into pips; with none, nothing is drawn, not even the
  // number.
  if (pips.count == 0) return;
  const float u = a.u;
  const float top = a.y0 + a.h - 94.0f * u;
  const float radius = 6.0f * u;
  const float line = a.h / 600.0f;
  for (int32_t j = 0; j < pips.count; ++j) {
    // Pips sit in a row to the right of the vitals panel, 17u apart.
    const ImVec2 centre(a.x0 + 322.0f * u + 17.0f * u * static_cast<float>(j), top + 31.0f * u);
    dl->AddCircleFilled(centre, radius, 0xDC0A1014);
    // The first airJumpsUsed pips stay dark; each later one is filled left to right up to the
    // fraction airJumpPipFill returns, so 0.5 lights its left half through the clip rect.
    if (j >= run.airJumpsUsed) {
      const float lit = airJumpPipFill(pips, j);
      dl->PushClipRect(ImVec2(centre.x - radius, centre.y - radius),
                       ImVec2(centre.x - radius + 2.0f * radius * lit, centre.y + radius), true);
      // The disc shrinks by the line width so the outline drawn next stays visible.
      dl->AddCircleFilled(centre, radius - line, 0xFF5AD6FF);
      dl->PopClipRect();
    }
    dl->AddCircle(centre, radius, 0xFF96E6FF, 0, line);
  }
  // The raw count is printed with one decimal under the pips.
  const auto text = boundedText<64>("%.1f", static_cast<double>(run.airJumps));
  drawTextAt(dl, ui.smallFont, 14.0f * u, ImVec2(a.x0 + 316.0f * u, top + 40.0f * u), 0xFF96E6FF, text.c_str());
}

void drawAbilityBar(UiContext& ui, ImDrawList* dl, const WorkArea& a, const Run& run,
                    const AbilityIconSources& sources) {
  const std::vector<AbilityDef>& rows = run.config->abilities;
  // Only rows present in both the config and abilityLevels are shown, so a shorter levels list
  // hides the extra rows.
  const size_t rowCount = std::min(rows.size(), run.abilityLevels.size());
  size_t owned = 0;
  // The first pass counts owned abilities to size the panel: 46u per slot plus 10u, so three owned
  // give 148u.
  for (size_t r = 0; r < rowCount; ++r) owned += run.abilityLevels[r] > 0 ? 1 : 0;
  if (owned == 0) return;
  const float u = a.u;
  const float width = static_cast<float>(owned) * 46.0f * u + 10.0f * u;
  const ImVec2 min(a.x0 + (a.w - width) / 2.0f, a.y0 + a.h - 82.0f * u);
  ui.drawPanel(dl, min, ImVec2(min.x + width, min.y + 72.0f * u), kPanelFill);
  float x = min.x + 8.0f * u;
  const float y = min.y + 8.0f * u;
  for (size_t r = 0; r < rowCount; ++r) {
    const int32_t level = run.abilityLevels[r];
    if (level <= 0) continue;
    ui.drawItemSlot(dl, ImVec2(x, y), 40.0f * u, abilityIcon(sources, static_cast<int32_t>(r), level), false, kWhite);
    // A missing cooldown entry counts as ready.
    const float cooldown = r < run.cooldowns.size() ? run.cooldowns[r] : 0.0f;
    // shade is the remaining share of the cooldown, clamped to 0..1, and darkens the slot from the
    // top down by that share.
    const float shade = std::clamp(cooldown / rows[r].cooldown, 0.0f, 1.0f);
    if (shade > 0.0f) dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 40.0f * u, y + 40.0f * u * shade), 0x96000000);
    drawTextCentered(dl, ui.smallFont, 14.0f * u, ImVec2(x + 20.0f * u, y + 49.0f * u), kGold, romanNumeral(level));
    x += 46.0f * u;
  }
}

void drawLifestoneCharge(UiContext& ui, ImDrawList* dl, const WorkArea& a, const Run& run) {
  // Shown only while the run is playing and the player is near a lifestone whose index is in
  // range.
  if (run.state != kRunPlaying || run.nearLifestone < 0 ||
      static_cast<size_t>(run.nearLifestone) >= run.lifestones.size())
    return;
  const float u = a.u;
  const float charge = run.lifestones[static_cast<size_t>(run.nearLifestone)].charge;
  const float full = run.config->lifestone.chargeSeconds;
  const ImVec2 min(a.x0 + (a.w - 300.0f * u) / 2.0f, a.y0 + a.h - 150.0f * u);
  ui.drawPanel(dl, min, ImVec2(min.x + 300.0f * u, min.y + 48.0f * u), kLifestoneFill);
  drawTextCentered(dl, ui.bodyFont, 16.0f * u, ImVec2(min.x + 150.0f * u, min.y + 14.0f * u), kLifestone,
                   "Lifestone charging");
  // The seconds left never go negative, and the fill divides by at least 0.01; with a 5 s charge
  // time and 2 s charged it shows "3.0 s" and 0.4 full.
  const auto left = boundedText<32>("%.1f s", static_cast<double>(std::max(0.0f, full - charge)));
  ui.drawVitalBar(dl, 2, ImVec2(min.x + 6.0f * u, min.y + 26.0f * u), 288.0f * u,
                  std::clamp(charge / std::max(full, 0.01f), 0.0f, 1.0f), left.c_str());
}

void drawBuffs(UiContext& ui, ImDrawList* dl, const WorkArea& a, const Run& run, const LegacyTables& tables) {
  if (run.buffs.empty()) return;
  const float u = a.u;
  const GameConfig::Lifestone& lifestone = run.config->lifestone;
  const float n = static_cast<float>(run.buffs.size());
  // The panel grows 42u per buff plus 8u and sits between 170u and 104u above the bottom, just
  // above the vitals panel.
  ui.drawPanel(dl, a.at(10.0f * u, a.h - 170.0f * u), a.at(10.0f * u + n * 42.0f * u + 8.0f * u, a.h - 104.0f * u),
               kBuffFill);
  for (size_t i = 0; i < run.buffs.size(); ++i) {
    const Buff& buff = run.buffs[i];
    // A powerup index outside the lifestone's list leaves the slot with icon 0 and a zero
    // duration.
    const bool known = buff.powerup >= 0 && static_cast<size_t>(buff.powerup) < lifestone.powerups.size();
    const PowerupDef* blessing = known ? &lifestone.powerups[static_cast<size_t>(buff.powerup)] : nullptr;
    const ImVec2 slot = a.at(17.0f * u + 42.0f * u * static_cast<float>(i), a.h - 163.0f * u);
    ui.drawItemSlot(dl, slot, 36.0f * u, blessing ? spellIconId(tables, static_cast<uint32_t>(blessing->spell)) : 0,
                    false, kWhite);
    BoundedText<16> label;
    // For whole-run blessings the label shows only a stack count of two or more. Otherwise the
    // darkened part grows as time runs out (f 0.25 darkens the bottom 75%), and the seconds are
    // rounded up, so 2.1 shows "3s".
    if (lifestone.wholeRun) {
      if (buff.stacks >= 2) label = boundedText<16>("x%d", buff.stacks);
    } else {
      const float duration = blessing ? blessing->duration : 0.0f;
      const float f = duration > 0.0f ? std::clamp(buff.seconds / duration, 0.0f, 1.0f) : 0.0f;
      dl->AddRectFilled(ImVec2(slot.x, slot.y + 36.0f * u * f), ImVec2(slot.x + 36.0f * u, slot.y + 36.0f * u),
                        0x78000000);
      label = boundedText<16>("%.0fs", std::ceil(static_cast<double>(buff.seconds)));
    }
    // An empty label, such as a single whole-run stack, draws no text.
    if (label.length > 0)
      drawTextCentered(dl, ui.smallFont, 14.0f * u, ImVec2(slot.x + 18.0f * u, slot.y + 45.0f * u), kLifestone,
                       label.c_str());
  }
}

}  // namespace

void drawRunHud(UiContext& ui, const HudInputs& in) {
  const Run& run = *in.run;
  const WorkArea a = workArea();
  const float u = a.u;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();

  // The experience strip spans the middle half of the width, from w/4 to 3w/4.
  ui.drawPanel(dl, a.at(a.w / 4.0f, 10.0f * u), a.at(3.0f * a.w / 4.0f, 38.0f * u), kPanelFill);
  ui.drawXpBar(dl, a.at(a.w / 4.0f + 6.0f * u, 16.0f * u), a.w / 2.0f - 12.0f * u, run.xp / run.xpToNextLevel());
  const auto level = boundedText<64>("Level %d", run.level);
  drawTextCentered(dl, ui.bodyFont, 16.0f * u, a.at(a.w / 2.0f, 24.0f * u), kPale, level.c_str());

  drawTimer(ui, dl, a, run);
  drawThreats(ui, dl, a, run);
  drawVitals(ui, dl, a, run);
  drawAirJumps(ui, dl, a, run);
  drawAbilityBar(ui, dl, a, run, in.sources);
  drawLifestoneCharge(ui, dl, a, run);
  drawBuffs(ui, dl, a, run, *in.sources.tables);

  // The banner shows only while its timer is positive and its text is not empty, at 1.3 times body
  // size, in the foreground list so it sits above windows.
  if (run.bannerSeconds > 0.0f && !run.banner.empty()) {
    drawTextCentered(ImGui::GetForegroundDrawList(), ui.bodyFont, 16.0f * 1.3f * u, a.at(a.w / 2.0f, 120.0f * u), kGold,
                     run.banner.c_str());
  }
}

void drawStatusList(UiContext& ui, const std::vector<StatusEntry>& list) {
  const WorkArea a = workArea();
  const float u = a.u;
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  // Entries stack down from 64u; each box pads its text by 16u sideways and 6u vertically, and the
  // next entry starts 16u below the text.
  float y = a.y0 + 64.0f * u;
  for (const StatusEntry& entry : list) {
    const ImVec2 size = measureText(ui.titleFont, 24.0f * u, entry.text.c_str());
    const float x = a.x0 + (a.w - size.x) / 2.0f;
    dl->AddRectFilled(ImVec2(x - 16.0f * u, y - 6.0f * u), ImVec2(x + size.x + 16.0f * u, y + size.y + 6.0f * u),
                      (statusBoxAlpha(entry.seconds) << 24) | 0x0A0C10);
    // The position is floored to whole pixels.
    drawTextAt(dl, ui.titleFont, 24.0f * u, ImVec2(std::floor(x), std::floor(y)),
               (statusTextAlpha(entry.seconds) << 24) | 0x78D6FF, entry.text.c_str());
    y += size.y + 16.0f * u;
  }
}

}  // namespace ve
