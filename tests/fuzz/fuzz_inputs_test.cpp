// Replays the inputs kept under fuzz/ (seeds, the minimised corpus a fuzzing run found worth
// keeping, and any input that once broke a reader) through the readers, with the same checks
// as the fuzz targets.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "launch/replay_fields.hpp"
#include "platform/app/input_script.hpp"
#include "platform/app/replay.hpp"
#include "platform/formats/tuning_ranges.hpp"
#include "platform/formats/tuning_text.hpp"
#include "platform/storage/nrbf.hpp"
#include "platform/storage/prefs.hpp"
#include "play/level_script.hpp"
#include "services/read_write_file.hpp"

namespace sd {
namespace {

std::vector<std::string> inputs(const std::string& target) {
  std::vector<std::string> out;
  const std::filesystem::path root = std::filesystem::path(STARDRIFT_TEST_DATA) / ".." / "fuzz";
  for (const char* kind : {"regressions", "seeds", "corpus"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root / kind / target, ec))
      if (e.is_regular_file()) out.push_back(e.path().string());
  }
  return out;
}

TEST(FuzzInputs, ListFileReader) {
  for (const std::string& path : inputs("list_file")) {
    const nrbf::ReadResult r = nrbf::read_list(test::slurp(path), level_list_schema());
    if (r.kind != nrbf::ReadResult::Kind::List) {
      EXPECT_TRUE(r.kind == nrbf::ReadResult::Kind::Null || !r.error.empty()) << path;
      continue;
    }
    nrbf::ListSchema same = level_list_schema();
    same.library = r.library;
    const nrbf::ReadResult back = nrbf::read_list(nrbf::write_list(same, r.values), level_list_schema());
    EXPECT_EQ(back.values, r.values) << path;
    EXPECT_EQ(back.library, r.library) << path;
  }
}

TEST(FuzzInputs, PreferenceReader) {
  const auto files = inputs("prefs");
  EXPECT_FALSE(files.empty());
  for (const std::string& path : files) {
    const PrefsParse p = parse_prefs(test::slurp(path));
    const PrefsParse back = parse_prefs(format_prefs(p.values));
    EXPECT_TRUE(back.warnings.empty()) << path;
    EXPECT_EQ(back.values, p.values) << path;
  }
}

TEST(FuzzInputs, LevelScriptReader) {
  for (const std::string& path : inputs("level_script")) {
    const std::string text = test::slurp(path);
    LevelScript waves;
    const ScriptRead r = read_level_script(text, waves);
    EXPECT_FALSE(check_level_script(text).ok && !r.complete) << path;
  }
}

std::size_t lines_of(const std::string& text) {
  std::size_t n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(FuzzInputs, TuningReader) {
  const auto files = inputs("tuning_text");
  EXPECT_FALSE(files.empty());
  for (const std::string& path : files) {
    const std::string text = test::slurp(path);
    const TuningText t = parse_tuning(text);
    for (const TuningSection& s : t.sections)
      for (const TuningEntry& e : s.entries) {
        EXPECT_FALSE(e.key.empty()) << path;
        EXPECT_GE(e.line, 1) << path;
        EXPECT_LE(static_cast<std::size_t>(e.line), lines_of(text)) << path;
        EXPECT_EQ(e.value.find('\n'), std::string::npos) << path;
        (void)parse_floats(e.value);
      }
    // The range check names a line of the text for every fault it finds.
    static constexpr NumberRange keys[] = {{"count", 0.0, 360.0, true}, {"speed", 0.1, 50.0}};
    static constexpr NumberRange words[] = {{"count", 0.0, 360.0, true}, {"repeats", 1.0, 1000.0, true}};
    static constexpr SectionRanges tables[] = {{"", keys, "group", words}};
    for (const std::string& fault : tuning_range_faults(t, tables, "f.txt")) {
      ASSERT_EQ(fault.rfind("f.txt line ", 0), 0u) << fault;
      const long line = std::strtol(fault.c_str() + 11, nullptr, 10);
      EXPECT_GE(line, 1) << path << ": " << fault;
      EXPECT_LE(static_cast<std::size_t>(line), lines_of(text)) << path << ": " << fault;
    }
  }
}

TEST(FuzzInputs, InputScriptReader) {
  const auto files = inputs("input_script");
  EXPECT_FALSE(files.empty());
  for (const std::string& path : files) {
    const std::string text = test::slurp(path);
    std::string error;
    const std::optional<InputScript> script = InputScript::parse(text, &error);
    if (!script) {
      EXPECT_FALSE(error.empty()) << path;
      continue;
    }
    long long frame = 0;
    for (const InputEvent& e : script->events()) {
      EXPECT_GE(e.frame, std::max(frame, 1ll)) << path;
      frame = e.frame;
      EXPECT_GE(e.line, 1u) << path;
      EXPECT_LE(e.line, lines_of(text)) << path;
      EXPECT_GE(e.frames, 1) << path;
      EXPECT_TRUE(std::isfinite(e.position.x) && std::isfinite(e.position.y) && std::isfinite(e.amount)) << path;
    }
  }
}

// Replay files: the header as the game reads it, fitted to a command line that gives nothing,
// then the whole file as an input script (the header lines are comments to it).
TEST(FuzzInputs, ReplayFileReader) {
  const auto files = inputs("replay_file");
  EXPECT_FALSE(files.empty());
  for (const std::string& path : files) {
    const std::string text = test::slurp(path);
    std::string error;
    const std::optional<ReplayHeader> h = read_replay_header(text, &error);
    if (h) {
      const std::optional<ReplayHeader> again = read_replay_header(replay_header_text(*h), nullptr);
      ASSERT_TRUE(again.has_value()) << path;
      EXPECT_EQ(again->version, h->version) << path;
      EXPECT_EQ(again->seed, h->seed) << path;
      ASSERT_EQ(again->fields.size(), h->fields.size()) << path;
      for (std::size_t i = 0; i < h->fields.size(); ++i) {
        EXPECT_EQ(again->fields[i].key, h->fields[i].key) << path;
        EXPECT_EQ(again->fields[i].value, h->fields[i].value) << path;
      }
      EXPECT_EQ(again->scene, h->scene) << path;
      GameOptions o;
      std::string why;
      if (launch::fit_game_replay(*h, o, &why)) {
        EXPECT_EQ(o.seed, h->seed) << path;
        const ReplayHeader::Field* level = h->field("level");
        EXPECT_EQ(o.level.has_value(), level && level->value != "none") << path;
        const ReplayHeader::Field* mode = h->field("mode");
        EXPECT_EQ(o.endless, mode && mode->value == "endless") << path;
        EXPECT_EQ(o.frames, h->frames) << path;
      } else {
        // Only another version, or a line of the game's that cannot be read, is refused.
        EXPECT_TRUE(h->version != STARDRIFT_VERSION || why.rfind("line ", 0) == 0) << path << ": " << why;
        EXPECT_FALSE(why.empty()) << path;
      }
    }
    std::string script_error;
    const std::optional<InputScript> script = InputScript::parse(text, &script_error);
    if (!script) {
      EXPECT_FALSE(script_error.empty()) << path;
      continue;
    }
    long long frame = 0;
    for (const InputEvent& e : script->events()) {
      EXPECT_GE(e.frame, std::max(frame, 1ll)) << path;
      frame = e.frame;
      EXPECT_LE(e.line, lines_of(text)) << path;
      EXPECT_GE(e.frames, 1) << path;
    }
  }
}

}  // namespace
}  // namespace sd
