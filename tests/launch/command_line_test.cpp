// Every option of the command line accepted and listed in the help with its value, values
// attached or apart, and bad input refused with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launch/command_line.hpp"
#include "platform/formats/cli.hpp"

namespace sd {
namespace {

// The game's command line, the engine's options with the game's own.
using launch::option_names;
using launch::parse_command_line;
using launch::ParseResult;
using launch::usage_text;

TEST(CommandLineTest, AcceptsEveryOption) {
  const ParseResult r = parse_command_line(
      {"--headless",      "--frames",     "90",         "--scene",    "Lever1",       "--level",  "12",
       "--endless",       "--seed",       "42",         "--data-dir", "/tmp/d",       "--assets", "a",
       "--input",         "in.txt",       "--report",   "r.json",     "--screenshot", "s.png",    "--check-levels",
       "--show-progress", "--fullscreen", "--test-keys"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  const GameOptions& o = r.options;
  EXPECT_TRUE(o.headless && o.endless && o.check_levels && o.show_progress);
  EXPECT_EQ(o.frames, 90);
  EXPECT_EQ(o.scene, "Lever1");
  EXPECT_EQ(o.level, 12);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.data_dir, "/tmp/d");
  EXPECT_EQ(o.assets_dir, "a");
  EXPECT_EQ(o.input_file, "in.txt");
  EXPECT_EQ(o.report_file, "r.json");
  EXPECT_EQ(o.screenshot_file, "s.png");
  EXPECT_EQ(o.fullscreen, true);
  EXPECT_TRUE(o.test_keys);
  EXPECT_EQ(parse_command_line({}).options.fullscreen, std::nullopt) << "neither: as stored";
  EXPECT_EQ(parse_command_line({"--windowed", "--windowed"}).options.fullscreen, false);
}

// The first-minute tips are for a person at the game, or where a run asks for them.
TEST(CommandLineTest, TipsShowWhereAPersonPlaysOrWhereTheyAreAskedFor) {
  const struct {
    std::vector<std::string> args;
    bool shows;
  } cases[] = {
      {{}, true},
      {{"--level", "1"}, true},
      {{"--headless"}, false},
      {{"--input", "in.txt"}, false},
      {{"--headless", "--tips"}, true},
      {{"--input", "in.txt", "--tips"}, true},
      {{"--autopilot"}, false},
      {{"--autopilot", "--tips"}, false},
      {{"--balance", "--tips", "--report", "r.json"}, false},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    const ParseResult r = parse_command_line(c.args);
    ASSERT_TRUE(r.error.empty()) << joined << r.error;
    EXPECT_EQ(shows_tips(r.options), c.shows) << joined;
  }
}

// The help names every option the parser takes, each with its value and the range it accepts.
TEST(CommandLineTest, HelpListsEveryOptionAndTheParserTakesEachOneListed) {
  const std::string help = usage_text();
  const std::vector<std::string> names = option_names();
  ASSERT_GE(names.size(), 18u);
  for (const std::string& name : names) {
    EXPECT_NE(help.find("  " + name + " "), std::string::npos) << name;
    // A value-taking option is listed with its value's name after it.
    std::vector<std::string> args = {name};
    const std::size_t at = help.find("  " + name + " ");
    const std::string rest = help.substr(at + 2 + name.size() + 1, 4);
    if (rest.rfind('N', 0) == 0)
      args.push_back("3");
    else if (rest.rfind("A-B", 0) == 0)
      args.push_back("2-3");
    else if (rest.rfind("FILE", 0) == 0 || rest.rfind("DIR", 0) == 0 || rest.rfind("NAME", 0) == 0)
      args.push_back("x");
    const ParseResult r = parse_command_line(args);
    EXPECT_EQ(r.error.find("unknown option"), std::string::npos) << name << ": " << r.error;
    EXPECT_EQ(r.error.find("needs a value"), std::string::npos) << name << ": " << r.error;
  }
  for (const char* range : {"0 or more", "1 to the number of level scripts", "0 to 18446744073709551615"})
    EXPECT_NE(help.find(range), std::string::npos) << range;
  for (const char* option : {"--frames", "--level", "--seed", "--fullscreen", "--windowed", "--version"})
    EXPECT_NE(std::find(names.begin(), names.end(), option), names.end()) << option;
}

TEST(CommandLineTest, RejectsBadInputWithAReason) {
  const std::vector<std::vector<std::string>> bad{{"--bogus"},
                                                  {"--frames"},
                                                  {"--frames", "ten"},
                                                  {"--frames", "-1"},
                                                  {"--frames", "5x"},
                                                  {"--level", "0"},
                                                  {"--seed", "-3"},
                                                  {"--scene"},
                                                  {"headless"},
                                                  {"--screenshot", "s.png", "--frames", "0"},
                                                  {"--frames", "0", "--headless", "--screenshot", "s.png"},
                                                  {"--fullscreen", "--windowed"},
                                                  {"--windowed", "--fullscreen"}};
  for (const auto& args : bad) {
    const ParseResult r = parse_command_line(args);
    EXPECT_FALSE(r.error.empty()) << args.front();
  }
  // No frame to save is the only conflict: --frames 0 alone, or a screenshot after frame 1.
  EXPECT_EQ(parse_command_line({"--frames", "0"}).error, "");
  EXPECT_EQ(parse_command_line({"--screenshot", "s.png", "--frames", "1"}).error, "");
  EXPECT_EQ(parse_command_line({"--screenshot", "s.png", "--frames", "0"}).error,
            "--screenshot needs a frame to save: --frames 0 runs none");
}

TEST(CommandLineTest, TheAutopilotRecordingAndTheBalanceTool) {
  const ParseResult play = parse_command_line({"--autopilot", "--record", "rec.txt", "--level", "3"});
  ASSERT_TRUE(play.error.empty()) << play.error;
  EXPECT_TRUE(play.options.autopilot);
  EXPECT_EQ(play.options.record_file, "rec.txt");

  const ParseResult b = parse_command_line(
      {"--balance", "--levels", "4-9", "--runs", "5", "--jobs", "2", "--seed", "7", "--report", "b.json"});
  ASSERT_TRUE(b.error.empty()) << b.error;
  EXPECT_TRUE(b.options.balance && b.options.levels_given);
  EXPECT_EQ(b.options.levels_from, 4);
  EXPECT_EQ(b.options.levels_to, 9);
  EXPECT_EQ(b.options.runs, 5);
  EXPECT_EQ(b.options.jobs, 2);
  const ParseResult one = parse_command_line({"--balance", "--levels", "12", "--report", "b.json"});
  ASSERT_TRUE(one.error.empty()) << one.error;
  EXPECT_EQ(one.options.levels_from, 12);
  EXPECT_EQ(one.options.levels_to, 12);
  EXPECT_EQ(play.options.pilot, "expert") << "the pilot plays as the expert unless told";
  for (const char* model : {"casual", "steady", "expert"}) {
    const ParseResult p = parse_command_line({"--balance", "--pilot", model, "--report", "b.json"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.options.pilot, model);
    EXPECT_EQ(parse_command_line({"--autopilot", "--pilot", model}).options.pilot, model);
  }
  const ParseResult all =
      parse_command_line({"--balance", "--pilot", "casual,expert", "--attempts", "6", "--report", "b.json"});
  ASSERT_TRUE(all.error.empty()) << all.error;
  using Pilot = GameOptions::BalancePilot;
  EXPECT_EQ(all.options.pilots, (std::vector<Pilot>{{"casual", std::nullopt}, {"expert", std::nullopt}}));
  EXPECT_EQ(all.options.attempts, 6);
  const ParseResult own = parse_command_line({"--balance", "--pilot", "casual/relaxed,steady", "--report", "b.json"});
  ASSERT_TRUE(own.error.empty()) << own.error;
  EXPECT_EQ(own.options.pilots, (std::vector<Pilot>{{"casual", Difficulty::Relaxed}, {"steady", std::nullopt}}));
  EXPECT_EQ(own.options.pilot, "casual");
  // The difficulty of the run: for the game, the autopilot and the balance tool alike; none
  // given leaves the saved setting to decide.
  EXPECT_EQ(play.options.difficulty, std::nullopt);
  const std::pair<const char*, Difficulty> difficulties[] = {
      {"relaxed", Difficulty::Relaxed}, {"normal", Difficulty::Normal}, {"hard", Difficulty::Hard}};
  for (const auto& [word, d] : difficulties) {
    EXPECT_EQ(parse_command_line({"--difficulty", word}).options.difficulty, d) << word;
    EXPECT_EQ(parse_command_line({"--autopilot", "--level", "2", "--difficulty", word}).options.difficulty, d) << word;
    const ParseResult p = parse_command_line({"--balance", "--difficulty", word, "--report", "b.json"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.options.difficulty, d) << word;
  }

  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--balance", "--levels", "9-4", "--report", "b.json"}, "--levels needs A-B"},
      {{"--balance", "--levels", "0-4", "--report", "b.json"}, "--levels needs A-B"},
      {{"--balance", "--levels", "1-x", "--report", "b.json"}, "--levels needs A-B"},
      {{"--balance", "--runs", "0", "--report", "b.json"}, "--runs needs a whole number"},
      {{"--balance"}, "--balance needs --report FILE"},
      {{"--balance", "--report", "b.json", "--data-dir", "d"}, "--balance does not go with --data-dir"},
      {{"--balance", "--report", "b.json", "--record", "r"}, "--balance does not go with --record"},
      {{"--balance", "--report", "b.json", "--level", "2"}, "--balance does not go with --level"},
      {{"--runs", "3"}, "belong to --balance"},
      {{"--autopilot", "--pilot", "pro"}, "--pilot needs casual, steady or expert, not 'pro'"},
      {{"--autopilot", "--pilot", "Casual"}, "--pilot needs casual, steady or expert, not 'Casual'"},
      {{"--balance", "--pilot", "casual,,expert", "--report", "b.json"},
       "--pilot needs casual, steady or expert, not ''"},
      {{"--autopilot", "--pilot", "casual,expert"}, "a list of pilots belong to --balance"},
      {{"--balance", "--attempts", "0", "--report", "b.json"}, "--attempts needs a whole number from 1 to 100"},
      {{"--attempts", "2"}, "--attempts and a list of pilots belong to --balance"},
      {{"--autopilot", "--pilot", "casual/relaxed"}, "a list of pilots belong to --balance"},
      {{"--balance", "--pilot", "casual/easy", "--report", "b.json"},
       "--pilot: after the slash comes relaxed, normal or hard, not 'easy'"},
      {{"--difficulty", "easy"}, "--difficulty needs relaxed, normal or hard, not 'easy'"},
      {{"--difficulty", "HARD"}, "--difficulty needs relaxed, normal or hard, not 'HARD'"},
      {{"--difficulty", ""}, "--difficulty needs relaxed, normal or hard, not ''"},
      {{"--record"}, "needs a value"},
      {{"--data-dir", ""}, "--data-dir needs a folder, not an empty name"},  // once meant the default folder
  };
  for (const auto& [args, says] : bad) {
    const ParseResult r = parse_command_line(args);
    EXPECT_NE(r.error.find(says), std::string::npos) << args.front() << " " << args.back() << ": " << r.error;
  }
}

TEST(CommandLineTest, ValuesMayBeAttachedAndADoubleDashEndsTheOptions) {
  const ParseResult joined = parse_command_line({"--level=3", "--seed=9", "--headless", "--data-dir=/tmp/d"});
  ASSERT_TRUE(joined.error.empty()) << joined.error;
  EXPECT_EQ(joined.options.level, 3);
  EXPECT_EQ(joined.options.seed, 9u);
  EXPECT_EQ(joined.options.data_dir, "/tmp/d");
  EXPECT_TRUE(joined.options.headless);
  EXPECT_TRUE(parse_command_line({"--headless", "--"}).error.empty()) << "nothing after the end of the options";
  EXPECT_TRUE(parse_command_line({"-h"}).options.help);

  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--headless", "--", "--level", "3"}, "'--level' is not an option"},  // after "--": not read as one
      {{"level", "3"}, "'level' is not an option"},
      {{"--level=x"}, "--level needs a level number"},
      {{"--headless=yes"}, "unknown option '--headless'"},  // a switch takes no value
      {{"--frames"}, "option --frames needs a value"},
      {{"-q"}, "unknown option '-q'"},
  };
  for (const auto& [args, says] : bad) {
    const ParseResult r = parse_command_line(args);
    EXPECT_NE(r.error.find(says), std::string::npos) << args.front() << ": " << r.error;
  }
  // Parsing again starts a fresh scan.
  EXPECT_TRUE(parse_command_line({"--endless"}).options.endless);
  EXPECT_TRUE(parse_command_line({"--endless"}).options.endless);
}

}  // namespace
}  // namespace sd
