/*
 * Wraps a build's text in a KeptBuild and parses its snapshot once, within kReplyLimits, so
 * level() never reparses; without a snapshot the level is 1.
 */
#include "gamedata/kept_build.hpp"

#include <utility>

#include "gamedata/bounded_json.hpp"
#include "gamedata/clone_snapshot_json.hpp"

namespace ve {

KeptBuild readKeptBuild(std::string text) {
  KeptBuild build(std::move(text));
  if (build.text_.empty() || build.text_.size() > kKeptBuildBytes) return build;
  auto snapshot = std::make_shared<CloneSnapshot>();
  // The snapshot is stored only when parsing succeeds, so an unreadable text leaves it null.
  if (parseCloneSnapshot(build.text_, *snapshot, kReplyLimits)) build.snapshot_ = std::move(snapshot);
  return build;
}

int32_t KeptBuild::level() const { return snapshot_ ? snapshot_->level : 1; }

}  // namespace ve
