#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/core/world.hpp"
#include "platform/storage/background_writer.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/prefs.hpp"

namespace sd {
namespace {

using files::BackgroundWriter;
using test::slurp;
using test::TempDir;

// The writer is the process's: every test here leaves it off, as the other tests expect it.
class WriterTest : public testing::Test {
protected:
  ~WriterTest() override { writer.set_enabled(false); }
  BackgroundWriter& writer = BackgroundWriter::instance();
  TempDir dir;
};

TEST_F(WriterTest, TheLastVersionOfAFileReachesTheDiskAndEachOutcomeIsTakenOnce) {
  for (const bool on : {false, true}) {
    writer.set_enabled(on);
    const std::string path = dir.file(on ? "on.txt" : "off.txt");
    for (int i = 0; i < 50; ++i) writer.submit(path, "version " + std::to_string(i));
    if (!on) {
      EXPECT_EQ(slurp(path), "version 49") << "off: written at once";
    }
    writer.drain();
    EXPECT_FALSE(writer.busy(path));
    EXPECT_EQ(slurp(path), "version 49") << on;
    BackgroundWriter::Outcome o;
    ASSERT_TRUE(writer.take_outcome(path, o)) << on;
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_FALSE(writer.take_outcome(path, o)) << "taken once";
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
}

TEST_F(WriterTest, AFailedWriteKeepsItsBytesAndSaysWhyAndTheOldFileStays) {
  writer.set_enabled(true);
  const std::string path = dir.file("blocked.txt");
  std::filesystem::create_directories(path);  // a folder where the file goes
  writer.submit(path, "progress");
  writer.drain_if_busy(path);
  BackgroundWriter::Outcome o;
  ASSERT_TRUE(writer.take_outcome(path, o));
  EXPECT_FALSE(o.ok);
  EXPECT_NE(o.error.find("blocked.txt"), std::string::npos) << o.error;
  EXPECT_EQ(o.bytes, "progress");
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

// A buffer handed over is written whole, and what comes back is empty, whatever an earlier write
// of the same storage held: long and short contents of two files, one after another, on and off.
TEST_F(WriterTest, AHandedOverBufferIsWrittenWholeAndComesBackEmpty) {
  for (const bool on : {false, true}) {
    writer.set_enabled(on);
    const std::string a = dir.file(on ? "a_on.txt" : "a_off.txt"), b = dir.file(on ? "b_on.txt" : "b_off.txt");
    std::string buffer;
    const std::vector<std::pair<std::string, std::string>> writes{
        {a, std::string(300, 'x')}, {b, "short"}, {a, "a2"}, {b, std::string(500, 'y')}, {a, "a3"}};
    for (const auto& [path, content] : writes) {
      buffer = content;
      writer.submit_swapping(path, buffer);
      EXPECT_TRUE(buffer.empty()) << on << " " << buffer.substr(0, 20);
      writer.drain();  // the finished job's storage comes back for the next write
    }
    EXPECT_EQ(slurp(a), "a3") << on;
    EXPECT_EQ(slurp(b), std::string(500, 'y')) << on;
    BackgroundWriter::Outcome o;
    ASSERT_TRUE(writer.take_outcome(a, o)) << on;
    EXPECT_TRUE(o.ok) << o.error;
  }
}

// The writes as they land: "name=content", in the order of their renames. The first write is
// held just before its rename until the test lets it go, so that the rest wait in the queue.
struct Landing {
  std::mutex m;
  std::condition_variable cv;
  bool held = false, released = false;
  std::vector<std::string> order;
};
Landing& landing() {
  static Landing l;
  return l;
}
void note_landing(const std::string& temp) {
  Landing& l = landing();
  std::unique_lock<std::mutex> lock(l.m);
  const std::string path = temp.substr(0, temp.size() - 4);  // without ".tmp"
  l.order.push_back(std::filesystem::path(path).filename().string() + "=" + slurp(temp));
  if (!l.held) {
    l.held = true;
    l.cv.notify_all();
    l.cv.wait(lock, [&] { return l.released; });
  }
}

struct OrderRow {
  const char* name;
  std::vector<std::pair<const char*, const char*>> submitted;  // file, content; the first is held
  std::vector<std::string> landed;
  friend void PrintTo(const OrderRow& r, std::ostream* os) { *os << r.name; }
};

class WriterOrder : public WriterTest, public testing::WithParamInterface<OrderRow> {};

// A save of two files (prefs.txt, then score.sk) must land in that order whatever else waits:
// a newer prefs.txt may take the place of the last job only, never jump over a score.sk.
TEST_P(WriterOrder, WritesLandInTheOrderTheyWereSubmitted) {
  const OrderRow& row = GetParam();
  Landing& l = landing();
  {
    std::lock_guard<std::mutex> lock(l.m);
    l.held = l.released = false;
    l.order.clear();
  }
  files::before_rename_hook = note_landing;
  writer.set_enabled(true);
  bool first = true;
  for (const auto& [file, content] : row.submitted) {
    writer.submit(dir.file(file), content);
    if (first) {  // wait until the first write is under way and held
      std::unique_lock<std::mutex> lock(l.m);
      l.cv.wait(lock, [&] { return l.held; });
      first = false;
    }
  }
  {
    std::lock_guard<std::mutex> lock(l.m);
    l.released = true;
  }
  l.cv.notify_all();
  writer.drain();
  files::before_rename_hook = nullptr;
  EXPECT_EQ(l.order, row.landed) << row.name;
  BackgroundWriter::Outcome o;
  for (const auto& [file, content] : row.submitted) writer.take_outcome(dir.file(file), o);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterOrder,
    testing::Values(OrderRow{"a newer prefs after a score does not jump over it",
                             {{"x", "0"}, {"prefs.txt", "p1"}, {"score.sk", "s1"}, {"prefs.txt", "p2"}},
                             {"x=0", "prefs.txt=p1", "score.sk=s1", "prefs.txt=p2"}},
                    OrderRow{"a newer score after a prefs does not jump over it",
                             {{"x", "0"}, {"score.sk", "s1"}, {"prefs.txt", "p1"}, {"score.sk", "s2"}},
                             {"x=0", "score.sk=s1", "prefs.txt=p1", "score.sk=s2"}},
                    OrderRow{
                        "writes of the last job's file in a row keep only the newest",
                        {{"x", "0"}, {"prefs.txt", "p1"}, {"score.sk", "s1"}, {"score.sk", "s2"}, {"score.sk", "s3"}},
                        {"x=0", "prefs.txt=p1", "score.sk=s3"}},
                    OrderRow{"two wins queued behind a slow write land as two ordered pairs",
                             {{"x", "0"},
                              {"prefs.txt", "p1"},
                              {"score.sk", "s1"},
                              {"prefs.txt", "p2"},
                              {"score.sk", "s2"},
                              {"prefs.txt", "p3"}},
                             {"x=0", "prefs.txt=p1", "score.sk=s1", "prefs.txt=p2", "score.sk=s2", "prefs.txt=p3"}}),
    [](const testing::TestParamInfo<OrderRow>& i) { return "Case" + std::to_string(i.index); });

class PrefsWithTheWriter : public WriterTest {
protected:
  PrefsWithTheWriter() { writer.set_enabled(true); }
  std::optional<World> world{std::in_place};
};

TEST_F(PrefsWithTheWriter, AFramesChangesReachTheDiskWithoutTheFrameWaitingAndAFlushLandsLast) {
  Prefs& prefs = world->service<Prefs>();
  const std::string path = dir.file(Prefs::kFileName);
  prefs.open(path, true);
  prefs.set_int("coins", 10);
  world->frame(1.f / 60.f);
  EXPECT_FALSE(prefs.pending()) << "handed to the writer";
  writer.drain();
  EXPECT_EQ(parse_prefs(slurp(path)).values, (PrefsMap{{"coins", 10}}));

  // A write still queued when a flush comes lands before the flush's: the newest values win.
  for (int i = 11; i <= 40; ++i) {
    prefs.set_int("coins", i);
    world->frame(1.f / 60.f);
  }
  prefs.set_int("coins", 41);
  EXPECT_TRUE(prefs.flush());
  writer.drain();
  EXPECT_EQ(parse_prefs(slurp(path)).values, (PrefsMap{{"coins", 41}}));

  // The end of the run writes what the last frame changed.
  prefs.set_int("stars", 3);
  world.reset();
  writer.drain();
  EXPECT_EQ(parse_prefs(slurp(path)).values, (PrefsMap{{"coins", 41}, {"stars", 3}}));
}

// The text is formatted into storage kept between saves: a shorter file after a longer one is
// the shorter one alone, with nothing left over from before.
TEST_F(PrefsWithTheWriter, EachSaveWritesExactlyTheStoreAfterLongerAndShorterOnes) {
  Prefs& prefs = world->service<Prefs>();
  const std::string path = dir.file(Prefs::kFileName);
  prefs.open(path, true);
  for (const std::int32_t coins : {-2147483647, 7, 123456789, 0, -1}) {
    prefs.set_int("coins", coins);
    world->frame(1.f / 60.f);
    writer.drain();
    EXPECT_EQ(slurp(path), format_prefs(prefs.values())) << coins;
  }
}

TEST_F(PrefsWithTheWriter, AFailedWriteIsSaidOnceKeptPendingAndWrittenWithTheNextChange) {
  const std::string folder = dir.file("later");
  Prefs& prefs = world->service<Prefs>();
  prefs.open(folder + "/prefs.txt", true);
  testing::internal::CaptureStderr();
  prefs.set_int("a", 1);
  world->frame(1.f / 60.f);
  writer.drain();
  world->frame(1.f / 60.f);  // takes the outcome
  prefs.set_int("b", 2);
  world->frame(1.f / 60.f);
  writer.drain();
  world->frame(1.f / 60.f);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not saved"), std::string::npos) << err;
  EXPECT_EQ(err.find("not saved"), err.rfind("not saved")) << err;
  EXPECT_TRUE(prefs.pending()) << "the failure makes the changes pending again";

  std::filesystem::create_directories(folder);
  world->frame(1.f / 60.f);
  writer.drain();
  EXPECT_FALSE(std::filesystem::exists(folder + "/prefs.txt")) << "no retry without a change";
  testing::internal::CaptureStderr();
  prefs.set_int("c", 3);
  world->frame(1.f / 60.f);
  writer.drain();
  world->frame(1.f / 60.f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("saved again"), std::string::npos);
  EXPECT_EQ(parse_prefs(slurp(folder + "/prefs.txt")).values, (PrefsMap{{"a", 1}, {"b", 2}, {"c", 3}}));
  EXPECT_FALSE(prefs.pending());
}

}  // namespace
}  // namespace sd
