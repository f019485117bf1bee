#pragma once
// A test fixture over a portal archive the test fills: add records, open(), then read them
// through a DatSet and a DatCache like the game does.
#include <gtest/gtest.h>

#include <memory>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve::test {

class PortalFixture : public ::testing::Test {
 protected:
  void open() {
    writeArchiveSet(folder_.path(), {&portal_, nullptr, nullptr, nullptr});
    set_ = std::make_unique<DatSet>(folder_.path());
    cache_ = std::make_unique<DatCache>(set_.get());
  }

  TempFolder folder_;
  ArchiveWriter portal_;
  std::unique_ptr<DatSet> set_;
  std::unique_ptr<DatCache> cache_;
};

}  // namespace ve::test
