#include "gamedata/colosseum_settings.hpp"

#include "gamedata/data_folder.hpp"

namespace ve {

bool loadColosseumSettings(const std::filesystem::path& dataDir, ColosseumSettings& s, std::string* error) {
  try {
    Json doc = readJsonFile(dataDir / "game.json");
    const Json* c = findKey(doc, "colosseum");
    if (!c || !c->is_object()) return true;
    int32_t size = s.size;
    readIfPresent(*c, "size", size);
    // The stands map allocates size x size cells.
    if (size < kMinColosseumSize || size > kMaxColosseumSize) {
      if (error) {
        *error = "game.json: colosseum \"size\" must lie in " + std::to_string(kMinColosseumSize) + ".." +
                 std::to_string(kMaxColosseumSize);
      }
      return false;
    }
    s.size = size;
    readIfPresent(*c, "arenaRadius", s.arenaRadius);
    readIfPresent(*c, "firstTierHeight", s.firstTierHeight);
    readIfPresent(*c, "tierRise", s.tierRise);
    readIfPresent(*c, "tierWidth", s.tierWidth);
    readIfPresent(*c, "rampWidth", s.rampWidth);
    readIfPresent(*c, "tiers", s.tiers);
    readIfPresent(*c, "outerWallHeight", s.outerWallHeight);
    readIfPresent(*c, "outerWallWidth", s.outerWallWidth);
    readIdIfPresent(*c, "wallModel", s.wallModel);
    readIdIfPresent(*c, "columnModel", s.columnModel);
    readIfPresent(*c, "wallSegments", s.wallSegments);
    readIfPresent(*c, "columns", s.columns);
    readIfPresent(*c, "wallScale", s.wallScale);
    readIfPresent(*c, "columnScale", s.columnScale);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace ve
