#pragma once
// The old save's characters on offer for import. The save is read and the import request built
// on a thread of their own, so neither start-up nor a frame waits for a large save, and a stop
// asked meanwhile ends the read.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/character_record.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "net/service_requests.hpp"

namespace ve {

struct LegacyOffer {
  std::vector<CharacterRecord> characters;  // those in the request, in the save's order
  ServiceRequest request;                   // the import request, built once
  std::string leftOut;                      // what the save held beyond one import; empty when nothing
};

// The offer of one import's characters (their texts are given up to the request).
LegacyOffer makeLegacyOffer(LegacyImport import);
// What the hub tells when the save at `saveFile` could not be read for `reason`: no characters,
// and a note naming the save.
LegacyOffer unreadLegacyOffer(const std::filesystem::path& saveFile, const std::string& reason);

class LegacyOfferReader {
 public:
  LegacyOfferReader() = default;
  // Asks a read still running to stop and waits for it.
  ~LegacyOfferReader() = default;
  LegacyOfferReader(const LegacyOfferReader&) = delete;
  LegacyOfferReader& operator=(const LegacyOfferReader&) = delete;

  // Starts reading `saveFile` through a working copy under `tempRoot` (readLegacyCharacters).
  void start(std::filesystem::path saveFile, std::filesystem::path tempRoot);
  // The offer once the save has been read, handed over once (what was left out is also told on
  // stderr); for a save that could not be read, an offer of none with a note that says so;
  // nothing before, after, when there was no save to read, or when the read was stopped.
  std::optional<LegacyOffer> take();
  // True from start until the read has ended.
  bool reading();

 private:
  std::mutex mutex_;
  std::optional<LegacyOffer> offer_;
  bool reading_ = false;
  // Last, so it is stopped and joined before the fields it writes go.
  std::jthread thread_;
};

}  // namespace ve
