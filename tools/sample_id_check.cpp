/*
 * Checks a sample folder against a list of wanted ids. readLegacyIdList reads a Markdown file and
 * sorts the backticked first cells of table rows, by the preceding "## " heading, into file ids,
 * spells, skills, class templates, terrain types, UI texts and layout elements. missingLegacyIds
 * opens the folder as a DatSet and returns one line for each listed item it cannot find or parse.
 * File ids are loaded through a DatCache by their top byte; the other items are looked up in the
 * spell, skill, character generation, region and string tables and in UI layouts. An empty result
 * means every listed item was found.
 */
#include "tools/sample_id_check.hpp"

#include <algorithm>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <span>

#include "dat/char_gen.hpp"
#include "dat/dat_cache.hpp"
#include "dat/dat_file.hpp"
#include "dat/dat_reader.hpp"
#include "dat/dat_set.hpp"
#include "dat/font_records.hpp"
#include "dat/region.hpp"
#include "dat/spell_skill_tables.hpp"
#include "dat/ui_layout.hpp"

namespace ve::sample {
namespace {

// The text between the first pair of backticks of a table row, or "".
std::string firstCell(const std::string& line) {
  // Only rows opening with "| `" count. For "| `12` | x |" the first cell is 12.
  if (line.rfind("| `", 0) != 0) return {};
  const size_t end = line.find('`', 3);
  return end == std::string::npos ? std::string() : line.substr(3, end - 3);
}

// The text between the backticks of the second cell, or "".
std::string secondCell(const std::string& line) {
  // Searches for the next "| `" after the first cell's opening, so "| `a` | `b` |" gives b. A row
  // without a second backticked cell gives "".
  const size_t bar = line.find("| `", 3);
  if (bar == std::string::npos) return {};
  const size_t end = line.find('`', bar + 3);
  return end == std::string::npos ? std::string() : line.substr(bar + 3, end - bar - 3);
}

std::string hexName(uint32_t id) { return "0x" + hex8(id); }



std::optional<std::vector<uint8_t>> portalRecord(const DatSet& set, uint32_t id) {
  // A set without a portal archive reads every id as absent.
  return set.portal ? set.portal->read(id) : std::nullopt;
}

// The parse of one record, as an error text ("" when it reads).
template <class Parse>
std::string tryParse(const DatSet& set, uint32_t id, Parse parse) {
  // A missing record and a parser exception both become error text, so callers detect success by
  // an empty string alone.
  try {
    const auto bytes = portalRecord(set, id);
    if (!bytes) return "not found";
    parse(*bytes);
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

// UI texts and layouts come from the local-language archive when there is one.
const DatFile* uiArchive(const DatSet& set) { return set.local ? set.local.get() : set.portal.get(); }

MasterPropertyTable masterProperties(const DatSet& set) {
  const auto bytes = portalRecord(set, kMasterPropertyId);
  // Without the property record, layouts are parsed against an empty table.
  if (!bytes) return {};
  DatReader r(*bytes);
  return readMasterProperty(r);
}

// A layout parsed against the master property list; throws what the parsers throw.
std::optional<UiLayoutDesc> uiLayout(const DatSet& set, uint32_t id) {
  const DatFile* archive = uiArchive(set);
  const auto bytes = archive ? archive->read(id) : std::nullopt;
  if (!bytes) return std::nullopt;
  DatReader r(*bytes);
  // The master property record is read again for each layout.
  return readUiLayout(r, masterProperties(set));
}

// A font record whose glyph and outline sheets both load, at the same size.
std::string checkFont(const DatSet& set, DatCache& cache, uint32_t id) {
  DatFont font;
  const std::string problem = tryParse(set, id, [&](std::span<const uint8_t> b) {
    DatReader r(b);
    font = readDatFont(r);
  });
  if (!problem.empty()) return problem;
  // The sheets are loaded through the cache, which also supplies the error text when either one
  // fails.
  const auto glyphs = cache.image(font.glyphImageId);
  const auto outline = cache.image(font.outlineImageId);
  if (!glyphs) return "glyph sheet " + hexName(font.glyphImageId) + ": " + cache.errorFor(font.glyphImageId);
  if (!outline) return "outline sheet " + hexName(font.outlineImageId) + ": " + cache.errorFor(font.outlineImageId);
  // The glyph and outline sheets must match in width and height, as addFont builds them.
  if (glyphs->rgba.width != outline->rgba.width || glyphs->rgba.height != outline->rgba.height) {
    return "outline sheet " + hexName(font.outlineImageId) + " differs in size from the glyph sheet";
  }
  return {};
}

std::string checkFileId(const DatSet& set, DatCache& cache, uint32_t id, const char*& kind) {
  // Gives the cache's error for the id when it has one, and "not found" otherwise.
  auto loaded = [&](bool ok) { return ok ? std::string() : cache.errorFor(id).empty() ? "not found" : cache.errorFor(id); };
  // The top byte of the id selects the record kind and its loader. kind is set so the caller can
  // name it in the message.
  switch (id >> 24) {
    case 0x01: kind = "GfxObj"; return loaded(cache.gfxObj(id) != nullptr);
    case 0x02: {
      kind = "Setup";
      const auto setup = cache.setup(id);
      if (!setup) return loaded(false);
      // A Setup counts only when each of its parts loads as a GfxObj; the first part that fails is
      // named.
      for (const uint32_t part : setup->parts) {
        if (!cache.gfxObj(part)) return "part " + hexName(part) + ": " + cache.errorFor(part);
      }
      return {};
    }
    case 0x03: kind = "Animation"; return loaded(cache.animation(id) != nullptr);
    case 0x04: kind = "Palette"; return loaded(cache.palette(id) != nullptr);
    case 0x05: kind = "SurfaceTexture"; return loaded(cache.image(id) != nullptr);
    case 0x06: kind = "RenderSurface"; return loaded(cache.image(id) != nullptr);
    case 0x08: kind = "Surface"; return loaded(cache.surfaceImage(id) != nullptr);
    case 0x09: kind = "MotionTable"; return loaded(cache.motionTable(id) != nullptr);
    case 0x10:
      kind = "ClothingTable";
      // Clothing tables are only parsed from the portal record, not loaded through the cache.
      return tryParse(set, id, [](std::span<const uint8_t> b) { readClothingTable(b); });
    case 0x40: kind = "Font"; return checkFont(set, cache, id);
    case 0x21:
      kind = "UI layout";
      // uiLayout throws on a malformed layout, and the exception text becomes the problem.
      try {
        return uiLayout(set, id) ? std::string() : "not found";
      } catch (const std::exception& e) {
        return e.what();
      }
    case 0x39:
      kind = "UI property list";
      return tryParse(set, id, [](std::span<const uint8_t> b) {
        DatReader r(b);
        readMasterProperty(r);
      });
    default: {
      kind = "record";
      // Other kinds are only checked for presence in the portal, high-resolution and local
      // archives; they are not parsed.
      for (const DatFile* file : {set.portal.get(), set.highres.get(), set.local.get()}) {
        if (file && file->contains(id)) return {};
      }
      return "not found";
    }
  }
}

}  // namespace

bool readLegacyIdList(const std::filesystem::path& path, LegacyIdList& list, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path.string();
    return false;
  }
  std::string line, section;
  // A "## " heading sets the section for the rows after it, until the next heading.
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      section = line.substr(3);
      continue;
    }
    const std::string cell = firstCell(line);
    // Lines that are not table rows with a backticked first cell, headers included, are skipped.
    if (cell.empty()) continue;
    try {
      // Sections match by prefix. Spells and skills are read as decimal, texts and layout ids as
      // hexadecimal.
      if (section.rfind("Spells", 0) == 0) {
        list.spells.push_back(static_cast<uint32_t>(std::stoul(cell)));
      } else if (section.rfind("Skills", 0) == 0) {
        list.skills.push_back(static_cast<uint32_t>(std::stoul(cell)));
      } else if (section.rfind("Class templates", 0) == 0) {
        list.classTemplates.push_back(cell);
      } else if (section.rfind("Terrain types", 0) == 0) {
        list.terrainTypes.push_back(cell);
      } else if (section.rfind("UI texts", 0) == 0) {
        list.uiTexts.push_back(static_cast<uint32_t>(std::stoul(cell, nullptr, 16)));
      } else if (section.rfind("UI layout elements", 0) == 0) {
        // The pair is stored as (layout, element): the layout id comes from the second cell and
        // the element id from the first.
        list.uiElements.emplace_back(static_cast<uint32_t>(std::stoul(secondCell(line), nullptr, 16)),
                                     static_cast<uint32_t>(std::stoul(cell, nullptr, 16)));
      } else if (cell.rfind("0x", 0) == 0) {
        list.fileIds.push_back(static_cast<uint32_t>(std::stoul(cell, nullptr, 16)));
      }
    } catch (const std::exception&) {
      // A cell stoul cannot read stops the whole read, and the list keeps the entries added before
      // it.
      error = path.string() + ": unreadable id " + cell;
      return false;
    }
  }
  // The list counts as read only with at least one file id or spell. Entries are appended to
  // whatever the list already holds.
  if (list.fileIds.empty() && list.spells.empty()) {
    error = path.string() + " lists no ids";
    return false;
  }
  return true;
}

std::vector<std::string> missingLegacyIds(const std::filesystem::path& folder, const LegacyIdList& list) {
  std::vector<std::string> missing;
  const DatSet set(folder);
  // Without a portal archive nothing else can be checked, so a single line names the missing
  // archive.
  if (!set.portal) return {std::string(kPortalDatName) + ": not found"};
  DatCache cache(&set);
  for (const uint32_t id : list.fileIds) {
    const char* kind = "record";
    const std::string problem = checkFileId(set, cache, id, kind);
    if (!problem.empty()) missing.push_back(hexName(id) + " (" + kind + "): " + problem);
  }

  // Each table is parsed once. A missing or unreadable table adds one line and leaves its
  // collected ids empty, so every listed id of that kind is then reported as well.
  auto table = [&](uint32_t id, const char* what, const std::function<void(std::span<const uint8_t>)>& parse) {
    const std::string problem = tryParse(set, id, parse);
    if (!problem.empty()) missing.push_back(std::string(what) + " " + hexName(id) + ": " + problem);
  };
  std::set<uint32_t> spells, skills;
  std::vector<std::string> templates, terrains;
  table(kSpellTableId, "spell table", [&](auto b) {
    for (const SpellTableEntry& s : readSpellTable(b)) spells.insert(s.id);
  });
  table(kSkillTableId, "skill table", [&](auto b) {
    for (const SkillTableEntry& s : readSkillTable(b)) skills.insert(s.id);
  });
  table(kCharGenId, "character generation", [&](auto b) {
    const auto heritages = readCharGen(b);
    // The default heritage is the first; it offers every class.
    if (!heritages.empty()) {
      for (const HeritageTemplate& t : heritages.front().templates) templates.push_back(t.name);
    }
  });
  table(kRegionId, "region", [&](auto b) {
    for (const TerrainType& t : readRegion(b).terrainTypes) terrains.push_back(t.name);
  });
  for (const uint32_t id : list.spells) {
    if (!spells.count(id)) missing.push_back("spell " + std::to_string(id) + ": not in the spell table");
  }
  for (const uint32_t id : list.skills) {
    if (!skills.count(id)) missing.push_back("skill " + std::to_string(id) + ": not in the skill table");
  }
  auto named = [&](const std::vector<std::string>& wanted, const std::vector<std::string>& present, const char* what) {
    for (const std::string& name : wanted) {
      if (std::find(present.begin(), present.end(), name) == present.end()) {
        missing.push_back(std::string(what) + " \"" + name + "\": not found");
      }
    }
  };
  named(list.classTemplates, templates, "class template");
  named(list.terrainTypes, terrains, "terrain type");

  std::set<uint32_t> texts;
  // Both string tables come from the UI archive. An absent table is skipped without a message, and
  // its keys then count as missing texts.
  for (const uint32_t tableId : {0x23000001u, 0x23000002u}) {
    const DatFile* archive = uiArchive(set);
    try {
      const auto bytes = archive ? archive->read(tableId) : std::nullopt;
      if (!bytes) continue;
      DatReader r(*bytes);
      for (const auto& [key, text] : readStringTable(r).texts) texts.insert(key);
    } catch (const std::exception& e) {
      missing.push_back("string table " + hexName(tableId) + ": " + e.what());
    }
  }
  for (const uint32_t id : list.uiTexts) {
    if (!texts.count(id)) missing.push_back("text " + hexName(id) + ": not in the string tables");
  }
  for (const auto& [layoutId, elementId] : list.uiElements) {
    try {
      const std::optional<UiLayoutDesc> layout = uiLayout(set, layoutId);
      // A missing layout and a layout without the element give the same message; a parse failure
      // names only the layout.
      if (!layout || !layout->find(elementId)) {
        missing.push_back("element " + hexName(elementId) + " of layout " + hexName(layoutId) + ": not found");
      }
    } catch (const std::exception& e) {
      missing.push_back("layout " + hexName(layoutId) + ": " + e.what());
    }
  }
  return missing;
}

}  // namespace ve::sample
