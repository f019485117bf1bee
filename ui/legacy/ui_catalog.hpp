#pragma once
// UiCatalog: the legacy UI data by id for the legacy screens: the master property list (which
// property ids carry text, fonts, colours and justification), the merged string tables, parsed
// layout records and their instantiated element trees, each cached for the program's life with
// failures remembered. preloadLegacyUi builds the character screens' layouts and fonts at start-up.
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "dat/ui_layout.hpp"
#include "ui/legacy/ui_element.hpp"

namespace ve {

class DatCache;
class UiPainter;

inline constexpr uint32_t kSelectLayoutId = 0x21000004;
inline constexpr uint32_t kCreationLayoutId = 0x21000038;

class UiCatalog {
 public:
  explicit UiCatalog(DatCache* datCache);

  // Reads the master property list and the string tables (run by the constructor).
  void load();
  // The text of a string id; a shared empty string when absent.
  const std::string& text(uint32_t stringId) const;
  // The shortest text containing fragment (ties: the lowest string id); "" when none does.
  std::string findText(const std::string& fragment) const;
  const UiLayoutDesc* layoutDesc(uint32_t layoutId);
  // The shared instance of a layout: a root element of the layout's size holding its elements.
  const UiElement* layout(uint32_t layoutId);
  UiElement buildElement(const UiElementDesc& desc, uint32_t depth);

  DatCache* cache = nullptr;
  MasterPropertyTable properties;
  uint32_t textEntryId = 0;
  uint32_t tooltipEntryId = 0;
  uint32_t fontsId = 0;
  uint32_t fontColorsId = 0;
  uint32_t hJustifyId = 0;
  uint32_t vJustifyId = 0;
  std::unordered_map<uint32_t, std::unique_ptr<UiLayoutDesc>> descs;
  std::unordered_map<uint32_t, std::unique_ptr<UiElement>> layouts;
  std::unordered_map<uint32_t, std::string> texts;
  bool loaded = false;

 private:
  // Elements built for the layout being instantiated: bases that inherit themselves through
  // their children could otherwise multiply without end.
  uint32_t builtElements_ = 0;
};

// A string-table text with each two-character "\\n" made a line break.
std::string withNewlines(const std::string& text);

// The character select and creation layouts and every font they and the screens use.
void preloadLegacyUi(ImFontAtlas* atlas, DatCache& cache, UiCatalog& catalog, UiPainter& painter);

}  // namespace ve
