/*
 * Loads and caches the legacy UI data. load reads the master property list, records by name the
 * property ids for text, tooltips, fonts, font colours and justification, and merges the string
 * tables. layoutDesc parses layout records on demand and caches them. layout instantiates an
 * element tree through buildElement, which builds any base element first and then overlays the
 * element's own settings. Failed reads are cached as null and are not retried, and preloadLegacyUi
 * runs the two character layouts and the screen fonts through the painter's loadFonts.
 */
#include "ui/legacy/ui_catalog.hpp"

#include <algorithm>
#include <exception>
#include <optional>

#include "dat/dat_cache.hpp"
#include "dat/dat_file.hpp"
#include "dat/dat_set.hpp"
#include "dat/font_records.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {
namespace {

// These are read from the text archive. If both hold a key, the first table's text is kept,
// because emplace does not overwrite.
constexpr uint32_t kStringTables[] = {0x23000001, 0x23000002};
// Fonts the character screens draw their own lines in.
constexpr uint32_t kScreenFonts[] = {legacyfont::kNames, legacyfont::kBody, legacyfont::kLabels,
                                     legacyfont::kFigures, legacyfont::kSmall};
// Inheritance deeper than this stops at the element reached.
constexpr uint32_t kMaxDepth = 12;
// Far above any real layout; a layout that needs more elements fails.
constexpr uint32_t kMaxLayoutElements = 1u << 16;

// Gives text() an empty string it can return by reference.
const std::string kEmpty;

// The local-language archive when open, else the portal; no fallback per id.
const DatFile* textArchive(const DatCache* cache) {
  const DatSet* set = cache ? cache->datSet() : nullptr;
  if (!set) return nullptr;
  return set->local ? set->local.get() : set->portal.get();
}

// For a state id already present, the media is replaced only when the new media is non-empty. A
// new state id is appended, keeping the order.
void mergeStates(UiElement& element, const UiElementDesc& desc) {
  for (const UiStateDesc& state : desc.states) {
    auto it = std::find_if(element.states.begin(), element.states.end(),
                           [&](const UiElementState& s) { return s.stateId == state.stateId; });
    if (it != element.states.end()) {
      if (!state.media.empty()) it->media = state.media;
    } else {
      element.states.push_back(UiElementState{state.stateId, state.media});
    }
  }
}

}  // namespace

// Built by appending: GCC 12 at -O3 took the in-place replace for an overlapping copy (-Wrestrict).
std::string withNewlines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // For example, the characters a, backslash, n, b become "a", a line break, "b". A lone
    // trailing backslash is kept as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

UiCatalog::UiCatalog(DatCache* datCache) : cache(datCache) { load(); }

// `loaded` turns true only after the master property list is read; a missing string table is
// skipped, not a failure. Property ids whose name never appears keep their previous value, which
// starts at 0, and for a repeated name the last one wins.
void UiCatalog::load() {
  loaded = false;
  const DatSet* set = cache ? cache->datSet() : nullptr;
  if (!set || !set->portal) return;
  try {
    const auto master = set->portal->read(kMasterPropertyId);
    if (!master) return;
    DatReader reader(*master);
    properties = readMasterProperty(reader);
    for (const auto& [id, name] : properties.names) {
      if (name == "UICore_Text_entry") textEntryId = id;
      else if (name == "UICore_Element_tooltip_entry") tooltipEntryId = id;
      else if (name == "UICore_Text_fonts") fontsId = id;
      else if (name == "UICore_Text_font_colors") fontColorsId = id;
      else if (name == "UICore_Text_horizontal_justification") hJustifyId = id;
      else if (name == "UICore_Text_vertical_justification") vJustifyId = id;
    }
    const DatFile* archive = textArchive(cache);
    for (const uint32_t tableId : kStringTables) {
      const auto bytes = archive ? archive->read(tableId) : std::nullopt;
      if (!bytes) continue;
      DatReader tableReader(*bytes);
      StringTable table = readStringTable(tableReader);
      for (auto& [key, text] : table.texts) texts.emplace(key, withNewlines(text));
    }
    loaded = true;
  } catch (const std::exception&) {
    loaded = false;
  }
}

const std::string& UiCatalog::text(uint32_t stringId) const {
  const auto it = texts.find(stringId);
  return it == texts.end() ? kEmpty : it->second;
}

// A linear scan over every text, where the size check rules out short candidates before the
// search. For example, "Ok" among "Okay", "Ok!" and "Ok" returns "Ok". An empty fragment matches
// every text, so it returns the shortest one.
std::string UiCatalog::findText(const std::string& fragment) const {
  const std::string* best = nullptr;
  uint32_t bestId = 0;
  for (const auto& [id, candidate] : texts) {
    if (candidate.size() < fragment.size() || candidate.find(fragment) == std::string::npos) continue;
    // Equal lengths go to the lowest id, whatever the map's order.
    if (!best || candidate.size() < best->size() || (candidate.size() == best->size() && id < bestId)) {
      best = &candidate;
      bestId = id;
    }
  }
  return best ? *best : std::string();
}

// Null results are cached too, so a missing or unparsable record is read only once. The returned
// pointer stays valid, because the map owns each desc through a unique_ptr.
const UiLayoutDesc* UiCatalog::layoutDesc(uint32_t layoutId) {
  const auto hit = descs.find(layoutId);
  if (hit != descs.end()) return hit->second.get();
  std::unique_ptr<UiLayoutDesc> desc;
  try {
    const DatFile* archive = textArchive(cache);
    const auto bytes = archive ? archive->read(layoutId) : std::nullopt;
    if (bytes) {
      DatReader reader(*bytes);
      desc = std::make_unique<UiLayoutDesc>(readUiLayout(reader, properties));
    }
  } catch (const std::exception&) {
    desc.reset();
  }
  return descs.emplace(layoutId, std::move(desc)).first->second.get();
}

// The element budget is reset once per instantiation. buildElement reaches other layouts only
// through layoutDesc, so the count covers the whole tree, including its bases. A tree over the
// budget is cached as null.
const UiElement* UiCatalog::layout(uint32_t layoutId) {
  const auto hit = layouts.find(layoutId);
  if (hit != layouts.end()) return hit->second.get();
  std::unique_ptr<UiElement> root;
  if (const UiLayoutDesc* desc = layoutDesc(layoutId)) {
    root = std::make_unique<UiElement>();
    root->id = layoutId;
    root->width = static_cast<int32_t>(desc->width);
    root->height = static_cast<int32_t>(desc->height);
    builtElements_ = 0;
    for (const UiElementDesc& element : desc->elements) root->children.push_back(buildElement(element, 0));
    if (builtElements_ > kMaxLayoutElements) root.reset();
  }
  return layouts.emplace(layoutId, std::move(root)).first->second.get();
}

// Starts from the base element when both base ids are non-zero and the depth is under 12, then
// overlays this record. Position and edges are always taken, the type and default state only when
// non-zero, the size only when positive, and the media and states only where given. Children merge
// by id.
UiElement UiCatalog::buildElement(const UiElementDesc& desc, uint32_t depth) {
  UiElement element;
  // Over the budget the rest is left out; the layout holding it fails.
  if (builtElements_ > kMaxLayoutElements) return element;
  ++builtElements_;
  if (desc.baseLayoutId != 0 && desc.baseElementId != 0 && depth < kMaxDepth) {
    if (const UiLayoutDesc* base = layoutDesc(desc.baseLayoutId)) {
      if (const UiElementDesc* baseElement = base->find(desc.baseElementId)) {
        element = buildElement(*baseElement, depth + 1);
      }
    }
  }
  element.id = desc.elementId;
  if (desc.type != 0) element.type = desc.type;
  element.x = desc.x;
  element.y = desc.y;
  const int32_t inheritedWidth = element.width;
  const int32_t inheritedHeight = element.height;
  if (desc.width > 0) element.width = desc.width;
  if (desc.height > 0) element.height = desc.height;
  element.leftEdge = static_cast<uint8_t>(desc.leftEdge);
  element.topEdge = static_cast<uint8_t>(desc.topEdge);
  element.rightEdge = static_cast<uint8_t>(desc.rightEdge);
  element.bottomEdge = static_cast<uint8_t>(desc.bottomEdge);
  // Called with the base's size, and only when the base gave both a positive width and height.
  if (inheritedWidth > 0 && inheritedHeight > 0) element.reanchor(inheritedWidth, inheritedHeight);
  if (desc.defaultState != 0) element.defaultState = desc.defaultState;
  if (!desc.baseState.media.empty()) element.media = desc.baseState.media;
  mergeStates(element, desc);

  for (const UiProperty& property : desc.baseState.properties) {
    if (property.id == 0) continue;
    if (property.id == textEntryId) {
      element.textId = static_cast<uint32_t>(property.value);
    } else if (property.id == tooltipEntryId) {
      element.tooltipId = static_cast<uint32_t>(property.value);
    } else if (property.id == fontsId) {
      for (const UiPropertyItem& item : property.items) {
        // Takes the first item whose top byte is 0x40, the range of the `legacyfont` ids.
        if ((static_cast<uint32_t>(item.value) >> 24) == 0x40) {
          element.fontId = static_cast<uint32_t>(item.value);
          break;
        }
      }
    } else if (property.id == fontColorsId) {
      if (!property.items.empty()) element.colour = static_cast<uint32_t>(property.items.front().value);
    } else if (property.id == hJustifyId) {
      // Only the low byte of the justification value is kept.
      element.hJustify = static_cast<uint8_t>(property.value & 0xFF);
    } else if (property.id == vJustifyId) {
      element.vJustify = static_cast<uint8_t>(property.value & 0xFF);
    }
  }

  // A child whose id matches an inherited child replaces it in place, keeping its position; other
  // children are appended.
  for (const UiElementDesc& childDesc : desc.children) {
    UiElement child = buildElement(childDesc, depth + 1);
    auto same = std::find_if(element.children.begin(), element.children.end(),
                             [&](const UiElement& c) { return c.id == child.id; });
    if (same != element.children.end()) {
      *same = std::move(child);
    } else {
      element.children.push_back(std::move(child));
    }
  }
  return element;
}

// The throwaway `screenFonts` tree holds empty elements that each carry one font id, so the fonts
// the screens draw directly go through the same loadFonts call as the layouts.
void preloadLegacyUi(ImFontAtlas* atlas, DatCache& cache, UiCatalog& catalog, UiPainter& painter) {
  for (const uint32_t layoutId : {kSelectLayoutId, kCreationLayoutId}) {
    if (const UiElement* root = catalog.layout(layoutId)) painter.loadFonts(atlas, cache, *root);
  }
  UiElement screenFonts;
  for (const uint32_t fontId : kScreenFonts) {
    UiElement holder;
    holder.fontId = fontId;
    screenFonts.children.push_back(holder);
  }
  painter.loadFonts(atlas, cache, screenFonts);
}

}  // namespace ve
