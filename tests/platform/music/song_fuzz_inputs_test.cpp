// Replays the song-reader inputs kept under fuzz/ (the minimised corpus a fuzzing run found worth
// keeping, and any input that once broke the reader) with the fuzz target's checks.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/music/music.hpp"
#include "platform/synth/synth.hpp"

namespace sd::music {
namespace {

std::vector<std::string> inputs() {
  std::vector<std::string> out;
  const std::string root = std::string(STARDRIFT_TEST_DATA) + "/../fuzz";
  for (const std::string& dir : {root + "/regressions/song_text", root + "/corpus/song_text"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.is_regular_file()) out.push_back(e.path().string());
  }
  return out;
}

std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SongFuzzInputs, CompileToOrderedNotesOrToErrorsNamingTheirLines) {
  const std::vector<std::string> files = inputs();
  EXPECT_FALSE(files.empty());
  const synth::Track::LengthsOnly only;
  for (const std::string& path : files) {
    const std::string text = text_of(path);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    const CompiledSong c = compile_song(text, "f");
    if (!c.ok()) {
      EXPECT_TRUE(c.song.notes.empty() && c.song.sounds.empty()) << path;
      for (const std::string& e : c.errors) {
        if (e.rfind("f.song: ", 0) == 0) continue;
        ASSERT_EQ(e.rfind("f.song line ", 0), 0U) << path << ": " << e;
        const long line = std::strtol(e.c_str() + 12, nullptr, 10);
        EXPECT_GE(line, 1) << path << ": " << e;
        EXPECT_LE(static_cast<std::size_t>(line), lines) << path << ": " << e;
      }
      continue;
    }
    EXPECT_GT(c.song.seconds, 0.0) << path;
    double last = 0.0;
    for (const SongNote& n : c.song.notes) {
      EXPECT_GE(n.at, last) << path;
      EXPECT_LT(n.at, c.song.seconds) << path;
      EXPECT_LT(n.sound, c.song.sounds.size()) << path;
      last = n.at;
    }
  }
}

}  // namespace
}  // namespace sd::music
