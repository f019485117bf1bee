#pragma once
// KeptBuild: a character's kept Pit build, the clone snapshot's JSON text stored and sent as it
// is, with the snapshot read from it once, by readKeptBuild where the text arrives (a character in
// a service reply, a stored record, a run's end). The screens show its level every frame, so it is
// read there, within the reply bounds and kKeptBuildBytes, and never again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace ve {

struct CloneSnapshot;

// Far above any real build (a few KiB); a longer text is kept but does not read.
inline constexpr size_t kKeptBuildBytes = size_t{64} << 10;

class KeptBuild {
 public:
  KeptBuild() = default;  // no build

  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // The build read from the text; null when there is none, or it is longer than kKeptBuildBytes,
  // past the reply bounds or not a snapshot.
  const CloneSnapshot* snapshot() const { return snapshot_.get(); }
  // The build's level; 1 without a readable build.
  int32_t level() const;

  // Builds compare by their text.
  bool operator==(const KeptBuild& other) const { return text_ == other.text_; }
  bool operator==(const std::string& other) const { return text_ == other; }
  bool operator==(const char* other) const { return text_ == other; }

 private:
  friend KeptBuild readKeptBuild(std::string text);
  explicit KeptBuild(std::string text) : text_(std::move(text)) {}

  std::string text_;
  std::shared_ptr<const CloneSnapshot> snapshot_;  // shared by copies: it never changes
};

// The build a text is, read once: its snapshot when the text reads as one, else none. The text is
// kept as it is either way.
KeptBuild readKeptBuild(std::string text);

}  // namespace ve
