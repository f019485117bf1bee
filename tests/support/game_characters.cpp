/*
 * Builds test character makers: functions that turn a JSON request naming a heritage and a class
 * into a new character's JSON, or set error and return an empty string. The second overload loads
 * progression rules and reads the heritage templates and skill table from the portal archive
 * first. When any of that fails, it returns an empty maker with error set.
 */
#include "tests/support/game_characters.hpp"

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "dat/dat_set.hpp"
#include "gamedata/character_build.hpp"
#include "gamedata/character_json.hpp"

namespace ve::test {

CharacterMaker gameCharacterMaker(std::vector<Heritage> heritages, std::vector<SkillTableEntry> skills,
                                  ProgressionRules rules) {
  // Moves the tables into the closure, so the maker stays usable after the caller's vectors are
  // gone.
  return [heritages = std::move(heritages), skills = std::move(skills), rules = std::move(rules)](
             const std::string& requestBody, std::string& error) -> std::string {
    using Json = nlohmann::ordered_json;
    // With exceptions off, malformed text yields a discarded value, which fails the object check.
    const Json request = Json::parse(requestBody, nullptr, false);
    if (!request.is_object()) {
      error = "invalid JSON body";
      return {};
    }
    try {
      const std::string heritageName = request.value("heritage", "");
      const std::string className = request.value("class", "");
      // Only the first heritage with the name is searched; a class missing from it reports unknown
      // class without checking later heritages.
      for (const Heritage& heritage : heritages) {
        if (heritage.name != heritageName) continue;
        for (const HeritageTemplate& classTemplate : heritage.templates) {
          if (classTemplate.name != className) continue;
          const CharacterRecord record =
              newCharacterRecord(request.value("name", ""), heritage.name, classTemplate,
                                 request.value("gender", 0), skills, rules);
          // Round-trips through text to edit the character as JSON.
          Json character = Json::parse(characterRecordToJson(record));
          // The look is the player's choice, kept in the form it was sent in.
          if (request.contains("appearance")) character["appearance"] = request["appearance"];
          return character.dump();
        }
        error = "unknown class " + className;
        return {};
      }
      error = "unknown heritage " + heritageName;
    } catch (const Json::exception& e) {  // a field of the wrong type
      error = e.what();
    }
    return {};
  };
}

CharacterMaker gameCharacterMaker(const std::filesystem::path& datFolder,
                                  const std::filesystem::path& dataDir, std::string& error) {
  ProgressionRules rules;
  // Rules load first, so a bad data folder fails before any archive is opened.
  if (!loadProgression(dataDir, rules, &error)) return {};
  const DatSet archives(datFolder);
  if (!archives.portal) {
    error = "no client_portal.dat in " + datFolder.string();
    return {};
  }
  try {
    const std::optional<std::vector<uint8_t>> charGen = archives.portal->read(kCharGenId);
    const std::optional<std::vector<uint8_t>> skillTable = archives.portal->read(kSkillTableId);
    if (!charGen || !skillTable) {
      error = "the character-generation or skill table is missing from " + datFolder.string();
      return {};
    }
    // Parse errors in either table are caught below and reported through error.
    return gameCharacterMaker(readCharGen(*charGen), readSkillTable(*skillTable), std::move(rules));
  } catch (const std::exception& e) {
    error = e.what();
    return {};
  }
}

}  // namespace ve::test
