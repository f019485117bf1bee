#pragma once
// EntityRegistry: versioned entity ids with one component each. A destroyed entity's slot
// is reused with a new version, so an id kept from before is recognised as stale.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ve {

using Entity = uint32_t;  // low 20 bits slot, high 12 bits version

inline constexpr uint32_t kEntitySlotBits = 20;
inline constexpr uint32_t kEntitySlotMask = (1u << kEntitySlotBits) - 1;
inline constexpr uint32_t kEntityVersionMask = 0xFFFu;
inline constexpr Entity kNullEntity = 0xFFFFFFFFu;

template <class Component>
class EntityRegistry {
 public:
  Entity create() {
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      // The all-ones slot is kept out so no live id equals kNullEntity.
      if (versions_.size() >= kEntitySlotMask) throw std::length_error("too many entities");
      slot = static_cast<uint32_t>(versions_.size());
      versions_.push_back(0);
      alive_.push_back(0);
      components_.emplace_back();
    }
    alive_[slot] = 1;
    ++count_;
    return slot | (versions_[slot] << kEntitySlotBits);
  }

  // Ends the entity and drops its component; a stale or null id is ignored.
  void destroy(Entity entity) {
    if (!valid(entity)) return;
    const uint32_t slot = entity & kEntitySlotMask;
    alive_[slot] = 0;
    components_[slot] = Component{};
    versions_[slot] = (versions_[slot] + 1) & kEntityVersionMask;
    free_.push_back(slot);
    --count_;
  }

  bool valid(Entity entity) const {
    const uint32_t slot = entity & kEntitySlotMask;
    return entity != kNullEntity && slot < versions_.size() && alive_[slot] != 0 &&
           versions_[slot] == (entity >> kEntitySlotBits);
  }

  // The entity's component; the entity must be valid.
  Component& get(Entity entity) { return components_[entity & kEntitySlotMask]; }
  const Component& get(Entity entity) const { return components_[entity & kEntitySlotMask]; }

  Component& emplace(Entity entity, const Component& value) {
    if (!valid(entity)) throw std::invalid_argument("stale entity");
    return get(entity) = value;
  }

  size_t size() const { return count_; }

 private:
  std::vector<uint32_t> versions_;
  std::vector<uint8_t> alive_;
  std::vector<Component> components_;
  std::vector<uint32_t> free_;
  size_t count_ = 0;
};

}  // namespace ve
