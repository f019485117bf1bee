/*
 * Reads the old save on a worker thread and hands its import offer to the main thread through a
 * mutex-guarded optional. start restarts the thread, and the worker fills offer_ and clears
 * reading_ under the lock once the read ends. take moves the offer out, so each offer is handed
 * over only once.
 */
#include "app/legacy_offer.hpp"

#include <cstdio>
#include <exception>
#include <utility>

#include "app/character_requests.hpp"
#include "app/startup_messages.hpp"

namespace ve {

LegacyOffer makeLegacyOffer(LegacyImport import) {
  LegacyOffer offer;
  offer.request = legacyImportRequest(import);
  offer.leftOut = legacyLeftOutText(import);
  offer.characters = std::move(import.characters);
  return offer;
}

LegacyOffer unreadLegacyOffer(const std::filesystem::path& saveFile, const std::string& reason) {
  LegacyOffer offer;
  offer.request = legacyImportRequest({});
  offer.leftOut = "The old save " + printableText(saveFile.string()) + " could not be read (" +
                  printableText(reason) + "). The file is left as it is.";
  return offer;
}

void LegacyOfferReader::start(std::filesystem::path saveFile, std::filesystem::path tempRoot) {
  // Assigning an empty jthread requests a stop on the running read and joins it before the shared
  // state is reset, so an old worker cannot overwrite the new offer.
  thread_ = {};  // an earlier read is stopped and joined first
  {
    std::lock_guard lock(mutex_);
    offer_.reset();
    reading_ = true;
  }
  thread_ = std::jthread(
      [this, saveFile = std::move(saveFile), tempRoot = std::move(tempRoot)](std::stop_token stop) {
        std::optional<LegacyOffer> offer;
        // Nothing may escape a thread: a read that fails this way offers nothing, as an unreadable save does.
        try {
          LegacyImport import;
          std::string error;
          if (readLegacyCharacters(saveFile, tempRoot, import, error, stop)) {
            offer = makeLegacyOffer(std::move(import));
            if (!offer->leftOut.empty())
              std::fprintf(stderr, "legacy save %s: %s\n", printableText(saveFile.string()).c_str(),
                           offer->leftOut.c_str());
          } else if (!error.empty()) {
            // A read that fails with no error text offers nothing; one that gives a reason offers
            // the unread note.
            offer = unreadLegacyOffer(saveFile, error);  // the line on stderr is the read's own
          }
        } catch (const std::exception& e) {
          offer.reset();
          std::fprintf(stderr, "legacy save %s not read: %s\n", printableText(saveFile.string()).c_str(),
                       e.what());
        }
        // The lock is taken only to publish the result, so take and reading never wait on the read
        // itself.
        std::lock_guard lock(mutex_);
        offer_ = std::move(offer);
        reading_ = false;
      });
}

std::optional<LegacyOffer> LegacyOfferReader::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(offer_, std::nullopt);
}

bool LegacyOfferReader::reading() {
  std::lock_guard lock(mutex_);
  return reading_;
}

}  // namespace ve
