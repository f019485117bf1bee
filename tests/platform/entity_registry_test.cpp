#include "platform/entity_registry.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ve {
namespace {

struct Tag {
  int value = 0;
};

TEST(EntityRegistryTest, CreateDestroyAndStaleIds) {
  EntityRegistry<Tag> registry;
  const Entity a = registry.create();
  const Entity b = registry.create();
  EXPECT_NE(a, b);
  EXPECT_TRUE(registry.valid(a));
  EXPECT_EQ(registry.size(), 2u);
  registry.emplace(a, Tag{5});
  registry.emplace(b, Tag{6});
  EXPECT_EQ(registry.get(a).value, 5);

  registry.destroy(a);
  EXPECT_FALSE(registry.valid(a));
  EXPECT_EQ(registry.size(), 1u);
  // The slot comes back with a new version: the old id stays stale.
  const Entity c = registry.create();
  EXPECT_EQ(c & kEntitySlotMask, a & kEntitySlotMask);
  EXPECT_NE(c, a);
  EXPECT_FALSE(registry.valid(a));
  EXPECT_TRUE(registry.valid(c));
  EXPECT_EQ(registry.get(c).value, 0);  // a fresh component
  EXPECT_EQ(registry.get(b).value, 6);

  registry.destroy(a);  // stale: ignored
  EXPECT_TRUE(registry.valid(c));
  EXPECT_EQ(registry.size(), 2u);
  EXPECT_FALSE(registry.valid(kNullEntity));
  EXPECT_FALSE(registry.valid(12345));
  EXPECT_THROW(registry.emplace(a, Tag{1}), std::invalid_argument);
}

TEST(EntityRegistryTest, VersionsWrapWithoutMatchingTheNullId) {
  EntityRegistry<Tag> registry;
  Entity first = registry.create();
  Entity e = first;
  for (uint32_t k = 0; k < kEntityVersionMask + 1; ++k) {
    registry.destroy(e);
    e = registry.create();
    ASSERT_NE(e, kNullEntity);
  }
  // After a full cycle of versions the id repeats, the one limit of 12 version bits.
  EXPECT_EQ(e, first);
  EXPECT_TRUE(registry.valid(e));
}

}  // namespace
}  // namespace ve
