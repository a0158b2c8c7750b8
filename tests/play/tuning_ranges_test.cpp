// Every number of the enemy tuning file has a range; one outside it is an error naming the
// file, the line, the value and the range. Counts like count=100000000 once ran the level
// start out of memory, and a score of 2147483647 turned the level score negative.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/tuning_ranges.hpp"
#include "platform/storage/resources.hpp"

namespace sd::content {
namespace {

TEST(TuningRanges, ANumberOutsideItsRangeIsNamedWithItsLineAndRange) {
  const struct {
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {"[enemy 0]\nscore = 100\nradius = 0.3\ngroup = kind=fan bullet=b count=5 arc=40 repeats=3\n", {}},
      {"[enemy 0]\ngroup = kind=fan count=100000000\n",
       {"enemies.txt line 2: count=100000000 is outside 0 to 360 (a whole number)"}},
      {"[enemy 0]\ngroup = kind=fan repeats=1000000000\n",
       {"enemies.txt line 2: repeats=1000000000 is outside 1 to 1000 (a whole number)"}},
      {"[enemy 0]\ngroup = count=70000 repeats=70000\n",
       {"enemies.txt line 2: count=70000 is outside 0 to 360 (a whole number)",
        "enemies.txt line 2: repeats=70000 is outside 1 to 1000 (a whole number)"}},
      {"[enemy 3]\n\nscore = 2147483647\n", {"enemies.txt line 3: score = 2147483647 is outside 0 to 1e+06 (a whole number)"}},
      {"[enemy 3]\nscore = -5\n", {"enemies.txt line 2: score = -5 is outside 0 to 1e+06 (a whole number)"}},
      {"[enemy 3]\nscore = 2.5\n", {"enemies.txt line 2: score = 2.5 is outside 0 to 1e+06 (a whole number)"}},
      {"[enemy 3]\nscore = many\n", {"enemies.txt line 2: score = many is outside 0 to 1e+06 (a whole number)"}},
      {"[enemy 3]\ngroup = count=3 shot_delay=nan\n", {"enemies.txt line 2: shot_delay=nan is outside 0 to 60"}},
      {"[enemy 14]\npolygon = 0 0 1 50\n", {"enemies.txt line 2: polygon = 0 0 1 50 is outside -10 to 10"}},
      {"[bullet b]\nspeed = 0\nradius = 0.07\n", {"enemies.txt line 2: speed = 0 is outside 0.1 to 50"}},
      {"[bullet b]\nradius = inf\n", {"enemies.txt line 2: radius = inf is outside 0.01 to 2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(enemy_tuning_faults(parse_tuning(c.text)), c.faults) << c.text;
}

TEST(TuningRanges, TheShippedEnemyTuningFitsEveryRange) {
  Resources resources;
  ASSERT_FALSE(resources.choose("").empty());
  const auto text = resources.text("enemies");
  ASSERT_TRUE(text);
  EXPECT_EQ(enemy_tuning_faults(parse_tuning(*text)), std::vector<std::string>{});
}

}  // namespace
}  // namespace sd::content
