// A world for tests that play the game's own scenes: current, with a data folder of its own in a
// fresh temporary folder (tests run in parallel), the preference store on disk there, and the
// shipped assets. A test adds the scenes it needs in its own SetUp, after this one.
#pragma once

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/core/world.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"

namespace sd::test {

class GameWorldTest : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    w.service<DataFolder>().choose(dir.path());
    ASSERT_TRUE(w.service<DataFolder>().prepare());
    w.service<Prefs>().open(dir.file(Prefs::kFileName), true);
    w.service<Resources>().choose(STARDRIFT_SOURCE_ASSETS);
  }

  TempDir dir;  // before the world: the world goes first, then its folder
  World w;
};

}  // namespace sd::test
