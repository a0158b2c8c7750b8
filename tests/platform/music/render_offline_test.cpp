// render_offline mixes a song as a player plays it: each note's sound from the sample nearest its
// time, at its gain; looping, the next pass starts on time while the last notes ring on into it.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/music/music.hpp"

namespace sd {
namespace {

// A song at 1000 samples a second: one pass of a second, two sounds of constant level.
Song small_song() {
  Song s;
  s.name = "small";
  s.rate = 1000;
  s.seconds = 1.0;
  s.sounds.push_back(std::vector<std::int16_t>(100, 16384));  // 0.1 s at half scale
  s.sounds.push_back(std::vector<std::int16_t>(300, 8192));   // 0.3 s at a quarter
  s.notes.push_back({0.0, 0, 1.f, 0.f});
  s.notes.push_back({0.8504, 1, 0.5f, 0.f});  // rings 0.15 s past the end of the pass
  return s;
}

float half() { return 16384.f / 32767.f; }
float eighth() { return 8192.f / 32767.f * 0.5f; }

TEST(RenderOffline, PlacesEachNoteOnItsNearestSampleAtItsGain) {
  const std::vector<float> out = music::render_offline(small_song(), 1.0, false);
  ASSERT_EQ(out.size(), 1000U);
  EXPECT_FLOAT_EQ(out[0], half());
  EXPECT_FLOAT_EQ(out[99], half());
  EXPECT_FLOAT_EQ(out[100], 0.f);
  EXPECT_FLOAT_EQ(out[849], 0.f);
  EXPECT_FLOAT_EQ(out[850], eighth());  // 850.4 rounds to 850
  EXPECT_FLOAT_EQ(out[999], eighth());
}

TEST(RenderOffline, WithoutLoopTheSongPlaysOnceAndItsLastNoteRingsOut) {
  const std::vector<float> out = music::render_offline(small_song(), 2.0, false);
  ASSERT_EQ(out.size(), 2000U);
  EXPECT_FLOAT_EQ(out[1149], eighth());
  EXPECT_FLOAT_EQ(out[1150], 0.f);
  EXPECT_FLOAT_EQ(out[1000], eighth());  // no second pass: the first note does not start again
  EXPECT_FLOAT_EQ(out[1050], eighth());
}

TEST(RenderOffline, LoopingTheLastNoteRingsOverTheNextPass) {
  const std::vector<float> out = music::render_offline(small_song(), 2.5, true);
  ASSERT_EQ(out.size(), 2500U);
  // The second pass begins at sample 1000 with its first note, over the first pass's tail.
  EXPECT_FLOAT_EQ(out[1000], half() + eighth());
  EXPECT_FLOAT_EQ(out[1099], half() + eighth());
  EXPECT_FLOAT_EQ(out[1100], eighth());
  EXPECT_FLOAT_EQ(out[1149], eighth());
  EXPECT_FLOAT_EQ(out[1150], 0.f);
  // The third pass starts at 2000, though the output ends in the middle of it.
  EXPECT_FLOAT_EQ(out[1999], eighth());
  EXPECT_FLOAT_EQ(out[2000], half() + eighth());
  EXPECT_FLOAT_EQ(out[2499], 0.f);
  // Nothing rings into the very first pass.
  EXPECT_FLOAT_EQ(out[100], 0.f);
}

TEST(RenderOffline, PassesOfAPartSampleLengthDoNotDrift) {
  Song s = small_song();
  s.seconds = 0.9996;  // 999.6 samples
  s.notes.pop_back();
  const std::vector<float> out = music::render_offline(s, 10.0, true);
  // Pass k starts at round(999.6 k): 1000, 1999, 2999, ..., 9996.
  for (int k = 1; k < 10; ++k) {
    const auto start = static_cast<std::size_t>(std::llround(999.6 * k));
    EXPECT_FLOAT_EQ(out[start], half()) << k;
    EXPECT_FLOAT_EQ(out[start + 100], 0.f) << k;
  }
}

TEST(RenderOffline, ASoundOutsideTheListAndAnEmptySongAreSilent) {
  Song s = small_song();
  s.notes.push_back({0.5, 7, 1.f, 0.f});
  const std::vector<float> out = music::render_offline(s, 1.0, true);
  EXPECT_FLOAT_EQ(out[500], 0.f);
  const std::vector<float> empty = music::render_offline(Song{}, 0.5, true);
  EXPECT_EQ(empty.size(), 22050U);
  for (float v : empty) ASSERT_EQ(v, 0.f);
}

}  // namespace
}  // namespace sd
