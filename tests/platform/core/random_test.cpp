// The world's seedable random source: both bounds inclusive, in either order, and the same
// numbers from the same seed.
#include <gtest/gtest.h>

#include "platform/core/world.hpp"

namespace sd {
namespace {

TEST(RandomTest, WholeNumbersReachBothBoundsAndNothingOutside) {
  Random r(7);
  bool lo = false, hi = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(0, 2);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 2);
    lo |= v == 0;
    hi |= v == 2;
  }
  EXPECT_TRUE(lo && hi);
  EXPECT_EQ(r.range(5, 5), 5);
  for (int i = 0; i < 100; ++i) {
    const int v = r.range(3, -3);  // either order
    EXPECT_GE(v, -3);
    EXPECT_LE(v, 3);
  }
}

TEST(RandomTest, RealsStayWithinInclusiveBoundsAndSeedsRepeat) {
  Random a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const float x = a.range(1.5f, 3.f);
    EXPECT_GE(x, 1.5f);
    EXPECT_LE(x, 3.f);
    EXPECT_EQ(x, b.range(1.5f, 3.f));
    differs |= x != c.range(1.5f, 3.f);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.range(2.f, 2.f), 2.f);
}

}  // namespace
}  // namespace sd
