// The game binary's storage-only modes, run as a player or a script would run them.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/storage/prefs.hpp"
#include "services/read_write_file.hpp"

namespace sd {
namespace {

using test::spit;

// The exit code stays -1 when the program could not be started or did not exit by itself, for
// example when a signal ended it, so it never passes for a real exit code.
struct GameRun {
  int code = -1;
  std::string out;
};

// Runs the game through the shell and waits for it to end. The arguments go into the command line
// unquoted, so a path with spaces would be split. Standard error is dropped: the tests compare the
// output exactly, and log lines must not mix with it.
GameRun run_game(const std::string& args) {
  GameRun r;
  const std::string cmd = std::string(STARDRIFT_BINARY) + " " + args + " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Called after the output has been read to its end, so the game cannot block on a full pipe
  // while this waits for it.
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Every file in the folder with its size and time: what "changes nothing" is checked on.
std::string listing(const std::string& dir) {
  std::string s;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    s += e.path().filename().string() + " " + std::to_string(e.file_size()) + " " +
         std::to_string(e.last_write_time().time_since_epoch().count()) + "\n";
  return s;
}

TEST(ShowProgress, AFreshPlayerHasNoPrefsAndNoScoreAndNoFolderIsMade) {
  test::TempDir dir;
  // A path inside the temporary folder that is never created, so the last check can tell whether
  // merely showing progress makes the folder.
  const std::string data = dir.file("not-yet");
  const GameRun r = run_game("--show-progress --data-dir " + data);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "{\"data_dir\": \"" + data + "\", \"prefs\": {}, \"score\": null}\n");
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(ShowProgress, PrintsEveryKeyAndEveryRecord) {
  test::TempDir dir;
  spit(dir.file(Prefs::kFileName), format_prefs({{"MaxLevel", 4}, {"Money", 125}, {"ScoreLevel3", 900}}));
  spit(dir.file("score.sk"), encode_level_list({{2, 0}, {-1, 0}}));
  const std::string before = listing(dir.path());
  const GameRun r = run_game("--show-progress --data-dir " + dir.path());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(
      r.out,
      "{\"data_dir\": \"" + dir.path() +
          "\", \"prefs\": {\"MaxLevel\": 4, \"Money\": 125, \"ScoreLevel3\": 900}, "
          "\"score\": {\"records\": [{\"NumStar\": 2, \"BestScore\": 0}, {\"NumStar\": -1, \"BestScore\": 0}]}}\n");
  EXPECT_EQ(listing(dir.path()), before);
}

TEST(ShowProgress, AnUnreadableListIsAnErrorAndIsLeftAlone) {
  test::TempDir dir;
  spit(dir.file("score.sk"), "damaged");
  const std::string before = listing(dir.path());
  const GameRun r = run_game("--show-progress --data-dir " + dir.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out.rfind("{\"data_dir\": \"" + dir.path() + "\", \"prefs\": {}, \"score\": {\"error\": \"", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("serialisation header"), std::string::npos) << r.out;
  EXPECT_EQ(listing(dir.path()), before);
}

// A kill during a save leaves <file>.tmp behind: a playing run removes those of its two files, a
// storage-only run changes nothing.
TEST(PlayRun, RemovesTheStaleTemporaryFilesOfItsSaves) {
  test::TempDir dir;
  for (const char* f : {"prefs.txt.tmp", "score.sk.tmp", "other.tmp"}) spit(dir.file(f), "");
  // The storage-only run has to come first: it must leave the files that the playing run then
  // removes from the same folder.
  EXPECT_EQ(run_game("--show-progress --data-dir " + dir.path()).code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("prefs.txt.tmp")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("score.sk.tmp")));
  EXPECT_EQ(run_game("--headless --frames 1 --data-dir " + dir.path()).code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("prefs.txt.tmp")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("score.sk.tmp")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("other.tmp"))) << "not a file of ours";
}

TEST(CheckLevels, TheShippedScriptsPassWithOneLineEach) {
  const GameRun r = run_game("--check-levels");
  EXPECT_EQ(r.code, 0) << r.out;
  std::size_t lines = 0;
  for (char c : r.out) lines += c == '\n';
  EXPECT_EQ(lines, 60u);
  // The colon keeps level10 and later from matching, and a match at position 0 means level1 is the
  // first line. The newline before level60 likewise ties it to the start of a line.
  EXPECT_EQ(r.out.rfind("level1: ok", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nlevel60: ok"), std::string::npos);
}

TEST(CheckLevels, AFaultyOrMissingScriptFailsTheRun) {
  test::TempDir dir;
  for (int n = 1; n <= 60; ++n) spit(dir.file("level" + std::to_string(n) + ".txt"), "0,0,0");
  // A dash separates waves, so this script has two: 0,0,0 and 1,22,1. The second value of the
  // second wave is the 22 that the message names.
  spit(dir.file("level7.txt"), "0,0,0-1,22,1");
  std::filesystem::remove(dir.file("level9.txt"));
  const GameRun r = run_game("--check-levels --assets " + dir.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("level7: FAULT: wave 2, value 2 is 22"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("level9: FAULT: no such resource"), std::string::npos) << r.out;
  // The level after the faulty one is still checked, so one bad script does not hide the results
  // of the rest.
  EXPECT_NE(r.out.find("level8: ok"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace sd
