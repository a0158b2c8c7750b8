// Replays: the recorder writes what reached the Input as script lines that play back to the same
// input, frame by frame; the header says how the run began and refuses to play where it does not
// fit.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "launch/replay_fields.hpp"
#include "platform/app/input_script.hpp"
#include "platform/app/replay.hpp"
#include "platform/render/camera.hpp"

namespace sd {
namespace {

void expect_same(const Input& a, const Input& b, int frame) {
  SCOPED_TRACE("frame " + std::to_string(frame));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(a.mouse_button_down(k), b.mouse_button_down(k)) << "button " << k;
    EXPECT_EQ(a.mouse_button(k), b.mouse_button(k)) << "button " << k;
    EXPECT_EQ(a.mouse_button_up(k), b.mouse_button_up(k)) << "button " << k;
  }
  EXPECT_EQ(a.mouse_position(), b.mouse_position());
  EXPECT_EQ(a.wheel(), b.wheel());
  ASSERT_EQ(a.touch_count(), b.touch_count());
  for (int i = 0; i < a.touch_count(); ++i) {
    EXPECT_EQ(a.touch(i).finger, b.touch(i).finger);
    EXPECT_EQ(a.touch(i).position, b.touch(i).position);
    EXPECT_EQ(a.touch(i).phase, b.touch(i).phase);
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k)
    EXPECT_EQ(a.key_down(static_cast<Key>(k)), b.key_down(static_cast<Key>(k))) << "key " << k;
}

// What a backend might report in each frame, the awkward cases included: a release and a new
// press in one frame, a press and release in one frame, a finger that goes down and up in one
// frame, positions that are not whole pixels, moves of a fraction of a pixel.
const std::vector<std::function<void(Input&)>>& frames() {
  // clang-format off
  static const std::vector<std::function<void(Input&)>> f = {
      [](Input& in) { in.move_mouse({10.3f, 20.7f}); in.press_mouse(0); },
      [](Input& in) { in.move_mouse({11.1f, 21.9f}); },
      [](Input& in) { in.move_mouse({11.1f, 21.900002f}); },
      [](Input& in) { in.release_mouse(0); in.move_mouse({300.f, 400.f}); in.press_mouse(0); },
      [](Input& in) { in.touch_event(3, {100.f, 200.f}, TouchPhase::Began); in.touch_event(3, {101.5f, 200.f}, TouchPhase::Moved); },
      [](Input& in) {
        in.touch_event(3, {0.1f, 0.3f}, TouchPhase::Moved);
        in.touch_event(5, {50.f, 60.f}, TouchPhase::Began);
        in.touch_event(5, {51.f, 60.f}, TouchPhase::Ended);
      },
      [](Input&) {},
      [](Input& in) { in.press_key(Key::Back); in.press_key(Key::F2); in.scroll(2.5f); in.scroll(-0.25f); },
      [](Input& in) { in.release_mouse(0); in.press_mouse(1); },
      [](Input& in) { in.touch_event(3, {7.f, 8.f}, TouchPhase::Cancelled); in.release_mouse(1); },
      [](Input& in) { in.move_mouse({719.9f, 1279.9f}); in.press_mouse(2); in.release_mouse(2); },
  };
  // clang-format on
  return f;
}

TEST(ReplayTest, RecordedInputPlaysBackToTheSameInputEveryFrame) {
  test::TempDir dir;
  World world;
  world.service<Screen>();  // 720 x 1280, as headless: canvas pixels are view pixels
  std::vector<Input> seen;
  {
    InputRecorder rec;
    std::string why;
    ASSERT_TRUE(rec.open(dir.file("rec.txt"), ReplayHeader{}, &why)) << why;
    Input in;
    for (std::size_t f = 0; f < frames().size(); ++f) {
      in.begin_frame();
      frames()[f](in);
      const long long frame = static_cast<long long>(f) + 1;
      rec.write(world, in, frame, true);
      rec.frame_seconds(frame, f == 2 ? 0.021f : 1.f / 60.f);
      seen.push_back(in);
    }
    rec.finish(static_cast<long long>(frames().size()));
  }
  std::string why;
  const auto script = InputScript::load(dir.file("rec.txt"), &why);
  ASSERT_TRUE(script) << why << "\n" << test::slurp(dir.file("rec.txt"));
  InputScript s = *script;
  Input in;
  for (std::size_t f = 0; f < seen.size(); ++f) {
    in.begin_frame();
    s.play(in, static_cast<long long>(f) + 1);
    expect_same(seen[f], in, static_cast<int>(f + 1));
    EXPECT_EQ(s.frame_seconds().value_or(0.f), f == 2 ? 0.021f : 0.f)
        << "frame " << f + 1 << ": only the odd length is written";
  }
  EXPECT_TRUE(s.finished());
  const std::string text = test::slurp(dir.file("rec.txt"));
  EXPECT_EQ(text.rfind("# frames 11\n"), text.size() - 12) << text;
}

// Only what the player did is written: input the pilot of the attract mode adds between the
// snapshot and the writer plays again by itself in the replay.
TEST(ReplayTest, SourcesAfterTheSnapshotAreWrittenOnlyWhenTheyCountAsThePlayers) {
  test::TempDir dir;
  World world;
  world.service<Screen>();
  InputRecorder rec;
  ASSERT_TRUE(rec.open(dir.file("rec.txt"), ReplayHeader{}, nullptr));
  Input in;
  in.begin_frame();
  in.press_key(Key::Q);  // the player
  rec.snapshot(in);
  in.move_mouse({5.f, 5.f});  // the pilot
  in.press_mouse(0);
  rec.write(world, in, 1, false);
  in.begin_frame();
  rec.snapshot(in);
  in.move_mouse({9.f, 5.f});
  rec.write(world, in, 2, true);
  rec.finish(2);
  const std::string text = test::slurp(dir.file("rec.txt"));
  EXPECT_NE(text.find("\n1 key q\n2 drag 9 5\n# frames 2\n"), std::string::npos) << text;
  EXPECT_EQ(rec.events(), 2u);
}

TEST(ReplayTest, AHeaderRoundTripsAndPlainScriptsHaveNone) {
  ReplayHeader h;
  h.version = STARDRIFT_VERSION;
  h.seed = 77;
  h.fields = {{"level", "12"}, {"mode", "normal"}, {"autopilot", "on"}};
  const std::string text = replay_header_text(h) + "5 press 1 2\n# frames 90\n";
  std::string why;
  const auto back = read_replay_header(text, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->version, STARDRIFT_VERSION);
  EXPECT_EQ(back->seed, 77u);
  ASSERT_EQ(back->fields.size(), 3u);
  EXPECT_EQ(back->field("level")->value, "12");
  EXPECT_EQ(back->field("level")->line, 4u) << "fields keep their line, for the program's errors";
  EXPECT_EQ(back->field("autopilot")->value, "on");
  EXPECT_EQ(back->frames, 90);
  std::string parse_error;
  EXPECT_TRUE(InputScript::parse(text, &parse_error)) << "a recording is a script: " << parse_error;

  EXPECT_FALSE(read_replay_header("# my script\n1 press 3 4\n", &why));
  EXPECT_TRUE(why.empty()) << "a plain script is no error";
}

TEST(ReplayTest, AReplayThatDoesNotFitIsRefusedWithTheReason) {
  const std::string version = STARDRIFT_VERSION;
  const std::string head =
      std::string(kReplayMark) + "\n# version " + version + "\n# seed 5\n# level 3\n# mode normal\n";
  struct Case {
    const char* what;
    std::string text;
    std::function<void(GameOptions&)> options;
    const char* says;  // empty: it fits
  };
  const Case cases[] = {
      {"fits, and fills in the start", head + "# frames 600\n", [](GameOptions&) {}, ""},
      {"another version", std::string(kReplayMark) + "\n# version 0.0.1\n# seed 5\n", [](GameOptions&) {},
       "recorded by stardrift 0.0.1"},
      {"no version", std::string(kReplayMark) + "\n# seed 5\n", [](GameOptions&) {}, "no version line"},
      {"a bad seed", std::string(kReplayMark) + "\n# version " + version + "\n# seed five\n", [](GameOptions&) {},
       "line 3: the seed must be a whole number"},
      {"a bad level", head + "# level zero\n", [](GameOptions&) {}, "line 6: the level must be"},
      {"another seed", head, [](GameOptions& o) { o.seed = 6; }, "recorded with --seed 5, not 6"},
      {"another level", head, [](GameOptions& o) { o.level = 4; }, "recorded with --level 3, not with --level 4"},
      {"endless", head, [](GameOptions& o) { o.endless = true; }, "recorded in normal mode"},
      {"the autopilot again", head, [](GameOptions& o) { o.autopilot = true; }, "holds the pilot's input"},
      {"a bad tips line", head + "# tips maybe\n", [](GameOptions&) {}, "line 6: tips must be on or off, not 'maybe'"},
      {"a bad difficulty", head + "# difficulty easy\n", [](GameOptions&) {},
       "line 6: the difficulty must be relaxed, normal, hard or saved, not 'easy'"},
      {"another difficulty", head + "# difficulty hard\n", [](GameOptions& o) { o.difficulty = Difficulty::Relaxed; },
       "recorded with --difficulty hard, not with --difficulty relaxed"},
      {"a difficulty at the saved one", head + "# difficulty saved\n",
       [](GameOptions& o) { o.difficulty = Difficulty::Hard; },
       "recorded at the saved difficulty, not with --difficulty hard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameOptions o;
    c.options(o);
    std::string why;
    const auto h = read_replay_header(c.text, &why);
    const bool fits = h && launch::fit_game_replay(*h, o, &why);
    if (std::string(c.says).empty()) {
      ASSERT_TRUE(fits) << why;
      EXPECT_EQ(o.seed, 5u);
      EXPECT_EQ(o.level, 3);
      EXPECT_EQ(o.frames, 600);
    } else {
      EXPECT_FALSE(fits);
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
  }
  // The recording's --difficulty plays again; one recorded at the saved setting (or before the
  // line was written) plays at the saved setting; the same --difficulty given again fits.
  const struct {
    std::string line;
    std::optional<Difficulty> given, plays;
  } difficulties[] = {
      {"# difficulty relaxed\n", std::nullopt, Difficulty::Relaxed},
      {"# difficulty hard\n", Difficulty::Hard, Difficulty::Hard},
      {"# difficulty saved\n", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& d : difficulties) {
    SCOPED_TRACE(d.line);
    GameOptions o;
    o.difficulty = d.given;
    std::string why;
    const auto h = read_replay_header(head + d.line, &why);
    ASSERT_TRUE(h && launch::fit_game_replay(*h, o, &why)) << why;
    EXPECT_EQ(o.difficulty, d.plays);
  }
  GameOptions recorded;
  recorded.difficulty = Difficulty::Hard;
  const ReplayHeader written = launch::game_replay_header(recorded);
  ASSERT_NE(written.field("difficulty"), nullptr);
  EXPECT_EQ(written.field("difficulty")->value, "hard");
  EXPECT_EQ(launch::game_replay_header(GameOptions{}).field("difficulty")->value, "saved");

  // A run that showed the tips says so, and its replay shows them too; one without the line (or
  // recorded before there were tips) plays without them.
  GameOptions person;  // a window run, no script, no pilot
  ASSERT_NE(launch::game_replay_header(person).field("tips"), nullptr);
  EXPECT_EQ(launch::game_replay_header(person).field("tips")->value, "on");
  GameOptions scripted;
  scripted.headless = true;
  EXPECT_EQ(launch::game_replay_header(scripted).field("tips"), nullptr);
  for (const auto& [line, tips] :
       {std::pair<std::string, bool>{"# tips on\n", true}, {"# tips off\n", false}, {"", false}}) {
    GameOptions replayed;
    replayed.headless = true;
    const auto h = read_replay_header(head + line, nullptr);
    ASSERT_TRUE(h && launch::fit_game_replay(*h, replayed, nullptr)) << line;
    EXPECT_EQ(replayed.tips, tips) << line;
  }

  // --frames may stop a replay early, to look at its middle.
  GameOptions o;
  o.frames = 100;
  const auto h = read_replay_header(head + "# frames 600\n", nullptr);
  ASSERT_TRUE(h && launch::fit_game_replay(*h, o, nullptr));
  EXPECT_EQ(o.frames, 100);
}

}  // namespace
}  // namespace sd
