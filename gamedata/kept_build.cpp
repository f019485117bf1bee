#include "gamedata/kept_build.hpp"

#include <utility>

#include "gamedata/bounded_json.hpp"
#include "gamedata/clone_snapshot_json.hpp"

namespace ve {

KeptBuild::KeptBuild(std::string text) : text_(std::move(text)) {
  if (text_.empty() || text_.size() > kKeptBuildBytes) return;
  auto snapshot = std::make_shared<CloneSnapshot>();
  if (parseCloneSnapshot(text_, *snapshot, kReplyLimits)) snapshot_ = std::move(snapshot);
}

int32_t KeptBuild::level() const { return snapshot_ ? snapshot_->level : 1; }

}  // namespace ve
