// load_songs compiles every NAME.song directly in a folder, by name; a song that does not compile
// is left out with its errors, and the others still load.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/music/music.hpp"

namespace sd::music {
namespace {

const std::string kSong =
    "[song]\ntempo = 120\nbars = 1\n[instrument i]\nwave = sine\n[pattern p]\ninstrument = i\nnotes = A4:16\n"
    "[arrangement]\nlead = p\n";

void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(LoadSongs, CompilesEverySongFileOfTheFolderInOrderOfName) {
  test::TempDir dir;
  write(dir.file("zeta.song"), kSong);
  write(dir.file("alpha.song"), kSong);
  write(dir.file("notes.txt"), "not a song");
  std::filesystem::create_directories(dir.file("inner"));
  write(dir.file("inner/deep.song"), kSong);
  const SongLibrary lib = load_songs(dir.path());
  EXPECT_TRUE(lib.errors.empty());
  ASSERT_EQ(lib.songs.size(), 2U);
  EXPECT_EQ(lib.songs[0].song->name, "alpha");
  EXPECT_EQ(lib.songs[1].song->name, "zeta");
  ASSERT_NE(lib.find("zeta"), nullptr);
  EXPECT_EQ(lib.find("zeta"), &lib.songs[1]);
  EXPECT_EQ(lib.find("deep"), nullptr);
  EXPECT_EQ(lib.find("notes"), nullptr);
  EXPECT_EQ(lib.songs[0].song->notes.size(), 1U);
  EXPECT_DOUBLE_EQ(lib.songs[0].shape.tempo, 120.0);
}

TEST(LoadSongs, ASongThatDoesNotCompileIsLeftOutWithItsErrors) {
  test::TempDir dir;
  write(dir.file("good.song"), kSong);
  std::string bad = kSong;
  bad.replace(bad.find("A4:16"), 5, "H4:16");
  write(dir.file("bad.song"), bad);
  const SongLibrary lib = load_songs(dir.path());
  ASSERT_EQ(lib.songs.size(), 1U);
  EXPECT_EQ(lib.songs[0].song->name, "good");
  ASSERT_EQ(lib.errors.size(), 1U);
  EXPECT_EQ(lib.errors[0].rfind("bad.song line 8: unknown note 'H4'", 0), 0U) << lib.errors[0];
}

TEST(LoadSongs, AFileOverAMegabyteIsRefusedUnread) {
  test::TempDir dir;
  write(dir.file("huge.song"), kSong + std::string(1 << 20, '#'));
  const SongLibrary lib = load_songs(dir.path());
  EXPECT_TRUE(lib.songs.empty());
  EXPECT_EQ(lib.errors, (std::vector<std::string>{"huge.song: larger than 1 MiB"}));
}

TEST(LoadSongs, AMissingFolderIsOneError) {
  test::TempDir dir;
  const SongLibrary lib = load_songs(dir.file("nowhere"));
  EXPECT_TRUE(lib.songs.empty());
  ASSERT_EQ(lib.errors.size(), 1U);
  EXPECT_EQ(lib.errors[0].rfind(dir.file("nowhere") + ": ", 0), 0U) << lib.errors[0];
}

// The loader by name, as the game reads its themes (the browser cannot list a folder): in the
// order asked, with what is missing, too large or wrong said and left out.
TEST(LoadNamedSongs, ReadsTheSongsAskedForInTheirOrderAndSaysWhatIsNotThere) {
  test::TempDir dir;
  write(dir.file("zeta.song"), kSong);
  write(dir.file("alpha.song"), kSong);
  write(dir.file("huge.song"), kSong + std::string(1 << 20, '#'));
  std::string bad = kSong;
  bad.replace(bad.find("A4:16"), 5, "H4:16");
  write(dir.file("bad.song"), bad);
  const SongLibrary lib = load_named_songs(dir.path(), {"zeta", "gone", "alpha", "huge", "bad"});
  ASSERT_EQ(lib.songs.size(), 2U);
  EXPECT_EQ(lib.songs[0].song->name, "zeta");
  EXPECT_EQ(lib.songs[1].song->name, "alpha");
  ASSERT_EQ(lib.errors.size(), 3U);
  EXPECT_EQ(lib.errors[0], "gone.song: cannot be read");
  EXPECT_EQ(lib.errors[1], "huge.song: larger than 1 MiB");
  EXPECT_EQ(lib.errors[2].rfind("bad.song line 8: unknown note 'H4'", 0), 0U) << lib.errors[2];
}
}  // namespace
}  // namespace sd::music
