// Motion command names: 0x0000..0x0114 and 0x0118..0x019B, one name per number in order (409 in
// all); 0x0115..0x0117 and everything above 0x019B have none.
#include "dat/motion_command_name.hpp"

#include <cstdio>
#include <iterator>
#include <unordered_map>

namespace ve {
namespace {

// Numbering base of the first block: the name at index i belongs to command kFirstBlockStart + i,
// so each name's number comes only from its position.
constexpr uint16_t kFirstBlockStart = 0x0000;
// Order is meaningful: inserting, removing or reordering a name shifts the number of every name
// after it. The size check below catches a changed count but not a swap of two names.
constexpr const char* kFirstBlock[] = {
    "Invalid", "HoldRun", "HoldSidestep", "Ready", "Stop", "WalkForward", "WalkBackwards", "RunForward",
    "Fallen", "Interpolating", "Hover", "On", "Off", "TurnRight", "TurnLeft", "SideStepRight", "SideStepLeft",
    "Dead", "Crouch", "Sitting", "Sleeping", "Falling", "Reload", "Unload", "Pickup", "StoreInBackpack",
    "Eat", "Drink", "Reading", "JumpCharging", "AimLevel", "AimHigh15", "AimHigh30", "AimHigh45", "AimHigh60",
    "AimHigh75", "AimHigh90", "AimLow15", "AimLow30", "AimLow45", "AimLow60", "AimLow75", "AimLow90",
    "MagicBlast", "MagicSelfHead", "MagicSelfHeart", "MagicBonus", "MagicClap", "MagicHarm", "MagicHeal",
    "MagicThrowMissile", "MagicRecoilMissile", "MagicPenalty", "MagicTransfer", "MagicVision",
    "MagicEnchantItem", "MagicPortal", "MagicPray", "StopTurning", "Jump", "HandCombat", "NonCombat",
    "SwordCombat", "BowCombat", "SwordShieldCombat", "CrossbowCombat", "UnusedCombat", "SlingCombat",
    "TwoHandedSwordCombat", "TwoHandedStaffCombat", "DualWieldCombat", "ThrownWeaponCombat", "Graze", "Magic",
    "Hop", "Jumpup", "Cheer", "ChestBeat", "TippedLeft", "TippedRight", "FallDown", "Twitch1", "Twitch2",
    "Twitch3", "Twitch4", "StaggerBackward", "StaggerForward", "Sanctuary", "ThrustMed", "ThrustLow",
    "ThrustHigh", "SlashHigh", "SlashMed", "SlashLow", "BackhandHigh", "BackhandMed", "BackhandLow", "Shoot",
    "AttackHigh1", "AttackMed1", "AttackLow1", "AttackHigh2", "AttackMed2", "AttackLow2", "AttackHigh3",
    "AttackMed3", "AttackLow3", "HeadThrow", "FistSlam", "BreatheFlame", "SpinAttack", "MagicPowerUp01",
    "MagicPowerUp02", "MagicPowerUp03", "MagicPowerUp04", "MagicPowerUp05", "MagicPowerUp06",
    "MagicPowerUp07", "MagicPowerUp08", "MagicPowerUp09", "MagicPowerUp10", "ShakeFist", "Beckon",
    "BeSeeingYou", "BlowKiss", "BowDeep", "ClapHands", "Cry", "Laugh", "MimeEat", "MimeDrink", "Nod", "Point",
    "ShakeHead", "Shrug", "Wave", "Akimbo", "HeartyLaugh", "Salute", "ScratchHead", "SmackHead", "TapFoot",
    "WaveHigh", "WaveLow", "YawnStretch", "Cringe", "Kneel", "Plead", "Shiver", "Shoo", "Slouch", "Spit",
    "Surrender", "Woah", "Winded", "YMCA", "EnterGame", "ExitGame", "OnCreation", "OnDestruction",
    "EnterPortal", "ExitPortal", "Cancel", "UseSelected", "AutosortSelected", "DropSelected", "GiveSelected",
    "SplitSelected", "ExamineSelected", "CreateShortcutToSelected", "PreviousCompassItem", "NextCompassItem",
    "ClosestCompassItem", "PreviousSelection", "LastAttacker", "PreviousFellow", "NextFellow", "ToggleCombat",
    "HighAttack", "MediumAttack", "LowAttack", "EnterChat", "ToggleChat", "SavePosition", "OptionsPanel",
    "ResetView", "CameraLeftRotate", "CameraRightRotate", "CameraRaise", "CameraLower", "CameraCloser",
    "CameraFarther", "FloorView", "MouseLook", "PreviousItem", "NextItem", "ClosestItem", "ShiftView",
    "MapView", "AutoRun", "DecreasePowerSetting", "IncreasePowerSetting", "Pray", "Mock", "Teapot",
    "SpecialAttack1", "SpecialAttack2", "SpecialAttack3", "MissileAttack1", "MissileAttack2",
    "MissileAttack3", "CastSpell", "Flatulence", "FirstPersonView", "AllegiancePanel", "FellowshipPanel",
    "SpellbookPanel", "SpellComponentsPanel", "HousePanel", "AttributesPanel", "SkillsPanel", "MapPanel",
    "InventoryPanel", "Demonet", "UseMagicStaff", "UseMagicWand", "Blink", "Bite", "TwitchSubstate1",
    "TwitchSubstate2", "TwitchSubstate3", "CaptureScreenshotToFile", "BowNoAmmo", "CrossBowNoAmmo",
    "ShakeFistState", "PrayState", "BowDeepState", "ClapHandsState", "CrossArmsState", "ShiverState",
    "PointState", "WaveState", "AkimboState", "SaluteState", "ScratchHeadState", "TapFootState", "LeanState",
    "KneelState", "PleadState", "ATOYOT", "SlouchState", "SurrenderState", "WoahState", "WindedState",
    "AutoCreateShortcuts", "AutoRepeatAttacks", "AutoTarget", "AdvancedCombatInterface",
    "IgnoreAllegianceRequests", "IgnoreFellowshipRequests", "InvertMouseLook", "LetPlayersGiveYouItems",
    "AutoTrackCombatTargets", "DisplayTooltips", "AttemptToDeceivePlayers", "RunAsDefaultMovement",
    "StayInChatModeAfterSend", "RightClickToMouseLook", "VividTargetIndicator", "SelectSelf", "SkillHealSelf",
    "SkillHealOther", "PreviousMonster", "ClosestMonster", "NextPlayer", "PreviousPlayer", "ClosestPlayer",};

// The second block starts three numbers past the end of the first. For example, kSecondBlock[0]
// ("SnowAngelState") is 0x0118 and kSecondBlock[6] ("LogOut") is 0x011E.
constexpr uint16_t kSecondBlockStart = 0x0118;
// Same positional rule as the first block, counted from kSecondBlockStart.
constexpr const char* kSecondBlock[] = {
    "SnowAngelState", "WarmHands", "CurtseyState", "AFKState", "MeditateState", "TradePanel", "LogOut",
    "DoubleSlashLow", "DoubleSlashMed", "DoubleSlashHigh", "TripleSlashLow", "TripleSlashMed",
    "TripleSlashHigh", "DoubleThrustLow", "DoubleThrustMed", "DoubleThrustHigh", "TripleThrustLow",
    "TripleThrustMed", "TripleThrustHigh", "MagicPowerUp01Purple", "MagicPowerUp02Purple",
    "MagicPowerUp03Purple", "MagicPowerUp04Purple", "MagicPowerUp05Purple", "MagicPowerUp06Purple",
    "MagicPowerUp07Purple", "MagicPowerUp08Purple", "MagicPowerUp09Purple", "MagicPowerUp10Purple", "Helper",
    "Pickup5", "Pickup10", "Pickup15", "Pickup20", "HouseRecall", "AtlatlCombat", "ThrownShieldCombat",
    "SitState", "SitCrossleggedState", "SitBackState", "PointLeftState", "PointRightState",
    "TalktotheHandState", "PointDownState", "DrudgeDanceState", "PossumState", "ReadState", "ThinkerState",
    "HaveASeatState", "AtEaseState", "NudgeLeft", "NudgeRight", "PointLeft", "PointRight", "PointDown",
    "Knock", "ScanHorizon", "DrudgeDance", "HaveASeat", "LifestoneRecall", "CharacterOptionsPanel",
    "SoundAndGraphicsPanel", "HelpfulSpellsPanel", "HarmfulSpellsPanel", "CharacterInformationPanel",
    "LinkStatusPanel", "VitaePanel", "ShareFellowshipXP", "ShareFellowshipLoot", "AcceptCorpseLooting",
    "IgnoreTradeRequests", "DisableWeather", "DisableHouseEffect", "SideBySideVitals", "ShowRadarCoordinates",
    "ShowSpellDurations", "MuteOnLosingFocus", "Fishing", "MarketplaceRecall", "EnterPKLite",
    "AllegianceChat", "AutomaticallyAcceptFellowshipRequests", "Reply", "MonarchReply", "PatronReply",
    "ToggleCraftingChanceOfSuccessDialog", "UseClosestUnopenedCorpse", "UseNextUnopenedCorpse",
    "IssueSlashCommand", "AllegianceHometownRecall", "PKArenaRecall", "OffhandSlashHigh", "OffhandSlashMed",
    "OffhandSlashLow", "OffhandThrustHigh", "OffhandThrustMed", "OffhandThrustLow", "OffhandDoubleSlashLow",
    "OffhandDoubleSlashMed", "OffhandDoubleSlashHigh", "OffhandTripleSlashLow", "OffhandTripleSlashMed",
    "OffhandTripleSlashHigh", "OffhandDoubleThrustLow", "OffhandDoubleThrustMed", "OffhandDoubleThrustHigh",
    "OffhandTripleThrustLow", "OffhandTripleThrustMed", "OffhandTripleThrustHigh", "OffhandKick",
    "AttackHigh4", "AttackMed4", "AttackLow4", "AttackHigh5", "AttackMed5", "AttackLow5", "AttackHigh6",
    "AttackMed6", "AttackLow6", "PunchFastHigh", "PunchFastMed", "PunchFastLow", "PunchSlowHigh",
    "PunchSlowMed", "PunchSlowLow", "OffhandPunchFastHigh", "OffhandPunchFastMed", "OffhandPunchFastLow",
    "OffhandPunchSlowHigh", "OffhandPunchSlowMed", "OffhandPunchSlowLow", "WoahDuplicate2",};

// Compilation fails unless the first block holds exactly 0x0115 (277) names. That pins its last
// name to 0x0114, so it cannot run into the gap or the second block.
static_assert(std::size(kFirstBlock) == 0x0115 - kFirstBlockStart);
// 0x019C - 0x0118 gives 132 names, ending at 0x019B. Together with the first block's 277, the two
// checks prove the blocks never share a number.
static_assert(std::size(kSecondBlock) == 0x019C - kSecondBlockStart);

// Maps each named 16-bit number to its string literal. The pointers refer to the static arrays, so
// they stay valid for the whole program.
const std::unordered_map<uint16_t, const char*>& nameTable() {
  // A function-local static: its one-time construction is thread-safe.
  static const std::unordered_map<uint16_t, const char*> table = [] {
    // Filled into a local map and returned, so the static is complete before any caller sees it.
    std::unordered_map<uint16_t, const char*> names;
    // The final size is known exactly (409 entries), so one reservation avoids rehashing while
    // filling.
    names.reserve(std::size(kFirstBlock) + std::size(kSecondBlock));
    // Post-increment below gives the first name the start number itself and each later name the
    // next number.
    uint16_t number = kFirstBlockStart;
    // emplace would keep an earlier entry on a repeated key, but the size checks rule out repeats
    // here.
    for (const char* name : kFirstBlock) names.emplace(number++, name);
    // Restarting at kSecondBlockStart leaves 0x0115..0x0117 without entries, so lookups of those
    // numbers fall through to the hex form.
    number = kSecondBlockStart;
    // For example, the fourth name here gets 0x0118 + 3 = 0x011B.
    for (const char* name : kSecondBlock) names.emplace(number++, name);
    return names;
  }();
  // The same map instance is returned on every call; only the first call pays for building it.
  return table;
}

}  // namespace

std::string motionCommandName(uint32_t command) {
  // The first call from anywhere builds the table.
  const auto& table = nameTable();
  // Only the low 16 bits are looked up, so any high half is ignored. For example, 0x00010005 and
  // 0x00000005 both find "WalkForward" at index 5 of the first block.
  const auto it = table.find(static_cast<uint16_t>(command));
  // Copies the literal into a new std::string, so callers may keep or modify the result freely.
  if (it != table.end()) return it->second;
  // "0x" plus 8 hex digits plus the terminator is 11 bytes, so 16 never truncates a 32-bit value.
  char text[16];
  // Prints the full 32 bits, not the 16 that were looked up. For example, 0x12340116 fails lookup
  // (0x0116 is in the gap) and becomes "0x12340116".
  std::snprintf(text, sizeof text, "0x%08X", command);
  return text;
}

}  // namespace ve
