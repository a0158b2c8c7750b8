// The game listened to: headless runs of the real binary write what the mixer made of them
// (--sound, the same mixer the sound card and the browser get), and the samples are measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scenarios/run_helpers.hpp"

namespace sd::test {
namespace {

constexpr int kRate = 44100;

// The stereo frames of a WAV file the game wrote (it writes 16-bit stereo PCM, one data chunk).
std::vector<std::int16_t> read_wav(const std::filesystem::path& p) {
  const std::string bytes = read_file(p);
  std::vector<std::int16_t> samples;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) return samples;
  samples.resize((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

struct Levels {
  double rms = 0.0;  // of full scale
  int peak = 0;
  int full = 0;  // samples at full scale
};

Levels measure(const std::vector<std::int16_t>& s, double from_s, double to_s) {
  Levels l;
  const auto from = std::min(s.size(), static_cast<std::size_t>(from_s * kRate) * 2);
  const auto to = std::min(s.size(), static_cast<std::size_t>(to_s * kRate) * 2);
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) {
    const int v = s[i];
    sum += static_cast<double>(v) * v;
    l.peak = std::max(l.peak, std::abs(v));
    l.full += (v >= 32767 || v <= -32767) ? 1 : 0;
  }
  if (to > from) l.rms = std::sqrt(sum / static_cast<double>(to - from)) / 32768.0;
  return l;
}

class SoundRun : public ::testing::Test {
protected:
  TempDir dir;

  std::vector<std::int16_t> listen(const std::string& args, const std::string& script = {}) {
    const std::string wav = dir.outside("run.wav");
    std::string input;
    if (!script.empty()) {
      std::ofstream(dir.outside("input.txt")) << script;
      input = " --input " + dir.outside("input.txt");
    }
    const RunResult r = run_game("--headless " + args + input + " --data-dir " + dir.path() + " --sound " + wav);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    return read_wav(wav);
  }
};

TEST_F(SoundRun, TheMainMenuPlaysItsTheme) {
  const std::vector<std::int16_t> s = listen("--frames 600");
  ASSERT_EQ(s.size(), 600u * kRate / 60 * 2);
  const Levels menu = measure(s, 1.0, 10.0);
  EXPECT_GT(menu.rms, 0.02) << "peak " << menu.peak;
  EXPECT_EQ(menu.full, 0);
}

TEST_F(SoundRun, LevelOneIsHeardFromItsFirstSecondsAndNeverSilentForLong) {
  const std::vector<std::int16_t> s = listen("--level 1 --autopilot --seed 3 --frames 600");
  EXPECT_GT(measure(s, 0.0, 3.0).rms, 0.02);
  for (double t = 0.0; t + 0.5 <= 10.0; t += 0.5) EXPECT_GT(measure(s, t, t + 0.5).peak, 300) << "at " << t << " s";
}

TEST_F(SoundRun, DensePlayNeverReachesFullScale) {
  // Level 8 has the first boss and its volleys; endless fills the screen. A minute of each.
  for (const char* run :
       {"--level 8 --autopilot --seed 2 --frames 3600", "--endless --autopilot --seed 7 --frames 3600"}) {
    const std::vector<std::int16_t> s = listen(run);
    const Levels all = measure(s, 0.0, 60.0);
    EXPECT_EQ(all.full, 0) << run;
    EXPECT_LT(all.peak, 32000) << run;
    EXPECT_GT(all.rms, 0.02) << run;
  }
}

TEST_F(SoundRun, MutingInTheSettingsGivesDigitalSilence) {
  const std::vector<std::int16_t> s = listen("--frames 300", "30 tap Settings\n60 tap BtnSound\n");
  EXPECT_GT(measure(s, 0.1, 0.5).peak, 300);  // heard before
  EXPECT_EQ(measure(s, 1.2, 5.0).peak, 0);    // then nothing at all
}

TEST_F(SoundRun, SoundNeedsAHeadlessRun) {
  const RunResult r = run_game("--frames 1 --sound " + dir.outside("x.wav"));
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("--sound records a headless run"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace sd::test
