#pragma once
// The hub: the screen between runs. `HubData` is what the shell hands it (all pointers outlive
// the hub); `Hub` is its state and its operations: the frame with the roster, the create form
// and the character sheet with its tabs, the character actions posted to the game service, and
// the roster and Pit list fetches. Replies run on the main thread inside `ServerApi::pump`.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "ui/pit/pit_board.hpp"

namespace ve {

class ServerApi;
struct UiContext;

struct HubData {
  UiContext* ui = nullptr;
  const GameConfig* config = nullptr;
  const ProgressionRules* rules = nullptr;
  const std::vector<Heritage>* heritages = nullptr;
  const std::vector<SkillTableEntry>* skills = nullptr;
  const std::unordered_map<uint32_t, SpellTableEntry>* spells = nullptr;  // names on the Pit board
  // The shell's one slot for the service client, read at each use: a client replaced after new
  // settings is the one the next request (or a reply's follow-up) goes to.
  ServerApi* const* apiSlot = nullptr;
  std::vector<CharacterRecord>* roster = nullptr;
  std::filesystem::path snapshotsFolder;
  const std::vector<CloneSnapshot>* offlineBots = nullptr;
  int32_t oldSaveCount = 0;  // characters of the old local save still on offer
  std::string importNote;    // what the old save held beyond the offer (shown also without one); or empty
  std::function<void()> importLegacy;
  std::function<void()> dismissImport;

  // The client in use; null offline and in the developer modes.
  ServerApi* api() const { return apiSlot ? *apiSlot : nullptr; }

  // The skill table, empty when none was given.
  const std::vector<SkillTableEntry>& skillTable() const {
    static const std::vector<SkillTableEntry> kNoSkills;
    return skills ? *skills : kNoSkills;
  }
};

// What `Hub::draw` asks the shell to do.
enum class HubAction : uint8_t { Nothing, StartRun, Challenge, LogOut, Characters, EnterLobby };
// The roster with the selected character's sheet, or the create form.
enum class HubMode : uint8_t { Sheet, Create };
// The sheet's tabs, in their order on the tab bar.
enum class HubTab : uint8_t { Attributes, Skills, Items, Pit, Shop };

inline constexpr float kHubToastSeconds = 4.0f;
// Shown when a character's heritage is unknown, and by the create form without a better choice.
inline constexpr uint32_t kFallbackSetupId = 0x02000001;

// A character with hub changes the service has not answered: its record as the service last
// confirmed it, and how many of those changes are still in flight.
struct ConfirmedRecord {
  CharacterRecord record;
  int32_t inFlight = 0;
};

struct Hub {
  HubMode mode = HubMode::Sheet;
  HubTab tab = HubTab::Attributes;
  int32_t selected = -1;
  int32_t createHeritage = 0;
  int32_t createTemplate = 0;
  int32_t createGender = 0;
  char createName[32] = {};
  std::string toast;
  float toastSeconds = 0.0f;
  CloneSnapshot pitOpponent;
  int32_t pitDifficulty = 1;  // 0 Easy, 1 Normal, 2 Hard
  float pitRefreshSeconds = 0.0f;
  HubAction postedAction = HubAction::Nothing;  // returned by the next draw
  std::vector<std::string> lastPitReport;
  uint32_t lastPitRewardItem = 0;
  bool lastPitWon = false;
  bool rosterLoaded = false;
  int32_t pending = 0;  // character requests in flight, the shell's included

  // One frame of the hub; what the shell is asked to do.
  HubAction draw(HubData& data);
  CharacterRecord* selectedCharacter(const HubData& data) const;
  uint32_t previewSetupId(const HubData& data) const;

  // Fetches the roster; nothing without a service.
  void resync(HubData& data);
  // Empties the roster and what was known of it (log-in, log-out, end of session): nothing
  // selected, no roster reply applied, no problem with one.
  void forgetRoster(HubData& data);
  // Fetches the Pit opponents of a character, from now on the one whose list is asked for: its
  // reply is taken only while no other character's has been asked for since (nor forgetPitList
  // called). Nothing is sent without a service.
  void requestPitList(HubData& data, const CharacterRecord& character);
  // Replaces the Pit list: a reply's (`received`) or none. Returns the list it replaced, for the
  // caller to free where it likes.
  std::vector<CloneSnapshot> takePitList(std::vector<CloneSnapshot> list, bool received);
  // After a log-out: no list, and no character's list asked for, so the next Pit tab asks at once.
  void forgetPitList();
  // The Pit list request failed: the board keeps the list it shows and the tab says why.
  void pitListFailed(std::string why);
  // The service's opponents as last taken; whether a reply brought them (false from a change of
  // character until its list comes); the character whose list was asked for last (-1: none).
  const std::vector<CloneSnapshot>& pitList() const { return pitList_; }
  bool pitListReceived() const { return pitListReceived_; }
  int64_t pitListCharacterId() const { return pitListCharacterId_; }
  // Why the last roster reply could not be used, while the roster shown is the one before it.
  const std::string& rosterProblem() const { return rosterProblem_; }
  // Why the last Pit list request failed, until the next is sent or a list comes.
  const std::string& pitListProblem() const { return pitListProblem_; }
  // The character's opponent board, from the service's list online and the generated bots
  // offline; worked out again only when the list, the own level or the own clone id change.
  const PitBoard& pitBoard(const HubData& data, const CharacterRecord& character);
  // Posts a change the calling tab has already made to `character` locally; offline only the
  // done text is shown.
  void act(HubData& data, const CharacterRecord& character, std::string_view op, std::string_view argName,
           int64_t argValue, std::string doneText);
  // Called by a tab just before its local change: the record the change falls back to if the
  // service does not take it (the first unanswered change's, later replaced by the service's).
  void keepConfirmed(const HubData& data, const CharacterRecord& character);
  // One change of character `id` answered: the roster's record becomes the confirmed one when
  // the service took it (or sent its own), else the confirmed record is put back in the roster.
  void settleChange(HubData& data, int64_t id, bool taken);
  // The characters with changes the service has not answered, by id (online only).
  const std::unordered_map<int64_t, ConfirmedRecord>& confirmed() const { return confirmed_; }

  void showToast(std::string text, float seconds = kHubToastSeconds);

  // Create form: the click on "Create" (a request online, a local character offline), and the
  // completion shared by an accepted reply and the offline record.
  void submitCreate(HubData& data);
  void addCreatedCharacter(HubData& data, const CharacterRecord& character);

  // The roster row click, the "New character" button and the logout/expiry resets.
  void selectRow(int32_t index);
  void openCreateForm();

  // Drawing, one frame each (s = UI scale).
  void drawRoster(HubData& data, float s);
  void drawCreate(HubData& data, float s);
  void drawSheet(HubData& data, CharacterRecord& character, float s);
  void drawAttributesTab(HubData& data, CharacterRecord& character, float s);
  void drawSkillsTab(HubData& data, CharacterRecord& character, float s);
  void drawSkillRow(HubData& data, CharacterRecord& character, float s, const char* title,
                    const std::vector<const SkillTableEntry*>& entries);
  void drawEquipmentTab(HubData& data, CharacterRecord& character, float s);
  void drawShopTab(HubData& data, CharacterRecord& character, float s);
  void drawPitTab(HubData& data, CharacterRecord& character, float s);

  // Tab bodies without drawing: each returns false and changes nothing when the change no
  // longer applies (tokens spent, already unlocked, not owned...).
  bool unlockAttribute(HubData& data, CharacterRecord& character, int32_t index);
  bool unlockSkill(HubData& data, CharacterRecord& character, const SkillTableEntry& skill);
  bool specializeSkill(HubData& data, CharacterRecord& character, const SkillTableEntry& skill);
  bool equipItem(HubData& data, CharacterRecord& character, const ItemDef& item);
  bool unequipSlot(HubData& data, CharacterRecord& character, int32_t slot);
  bool buyItem(HubData& data, CharacterRecord& character, const ItemDef& item);
  bool tinkerItem(HubData& data, CharacterRecord& character, const ItemDef& item);
  // "Export snapshot": writes the build and shows where (or that it failed).
  void exportSnapshot(HubData& data, const CharacterRecord& character);
  // The Pit tab's refresh rule for one frame of `dt` seconds.
  void updatePitRefresh(HubData& data, const CharacterRecord& character, float dt, bool refreshClicked);

 private:
  // Set by the roster reply, cleared by an applied roster and forgetRoster.
  std::string rosterProblem_;
  // Kept by keepConfirmed, counted up by act, brought up to date (or let go, for a character gone)
  // by the roster reply, and let go by settleChange once no change of the character is in flight.
  std::unordered_map<int64_t, ConfirmedRecord> confirmed_;
  // Replaced through takePitList, so the board follows: its version is one more for every list
  // taken. updatePitRefresh asks for the selected character's list.
  std::vector<CloneSnapshot> pitList_;
  uint64_t pitListVersion_ = 0;
  bool pitListReceived_ = false;
  int64_t pitListCharacterId_ = -1;
  PitBoardCache pitBoardCache_;
  // Set by pitListFailed, cleared by requestPitList and takePitList.
  std::string pitListProblem_;
};

// One row of the shop tab: icon, name and slot, price, and the action button.
struct ShopRow {
  float rowHeight = 40.0f;
  Hub* hub = nullptr;
  HubData* data = nullptr;
  const CharacterRecord* character = nullptr;
  float scale = 1.0f;

  // True when the row's button was clicked.
  bool draw(const ItemDef& item, const char* label, int32_t price, bool enabled, const char* scope) const;
};

// The purse at the cursor: the pyreal icon and the amount (drawn; also used by the shop and Pit tabs).
void drawPyreals(HubData& data, int64_t amount, float s);
// A tooltip with an item's details and the bonus it alone gives (call while its widget is hovered).
void itemBonusTooltip(HubData& data, const ItemDef& item);

// The first heritage whose name equals the character's, or null.
const Heritage* findHeritage(const HubData& data, const CharacterRecord& character);

// The id of a character made without the service: one above every id in the roster (so never
// an id in use, never 0).
int64_t nextOfflineCharacterId(const std::vector<CharacterRecord>& roster);

// Replaces the roster entry with the same id, or appends; returns its index.
size_t putCharacter(std::vector<CharacterRecord>& roster, const CharacterRecord& character);

}  // namespace ve
