// The messages the game shows on screen, as the run report's `toasts` gives them to a scripted
// run: a purchase the coins do not cover and a tap on a locked level, played by the real binary
// through its scripted input; a run that shows none reports an empty list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

void write(const std::string& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

struct ToastCase {
  const char* what;
  const char* script;
  const char* toasts;  // the report's list, as written
};

const ToastCase kCases[] = {
    {"a shield bought with 600 coins", "10 tap SHOP\n40 tap BuyShield\n", R"(["400 more coins needed"])"},
    {"a tap on level 5 with level 3 open", "20 tap 5\n", R"(["Win level 4 to open level 5"])"},
    {"both, in turn", "20 tap 4\n40 tap SHOP\n70 tap BuyUltimate\n",
     R"(["Win level 3 to open level 4", "400 more coins needed"])"},
    {"nothing tapped", "", "[]"},
};

TEST(ToastRunTest, TheReportListsTheMessagesShownAndTheRefusedCoinsStay) {
  for (const ToastCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write(dir.file("prefs.txt"), "MaxLevel = 3\nMoney = 600\n");
    write(dir.outside("in.txt"), c.script);
    const RunResult r = run_game("--headless --scene MapLevel --frames 100 --data-dir " + dir.path() + " --input " +
                                 dir.outside("in.txt") + " --report " + dir.outside("r.json"));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string json = read_file(dir.outside("r.json"));
    EXPECT_NE(json.find(std::string("\"toasts\": ") + c.toasts), std::string::npos) << json;
    EXPECT_NE(json.find("\"money\": 600,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"items\": {\"protect\": 0, \"ulti\": 0}"), std::string::npos) << json;
  }
}

// A level run, which shows no message, carries the key too.
TEST(ToastRunTest, ALevelRunReportsNoMessages) {
  TempDir dir;
  const RunResult r =
      run_game("--headless --level 1 --frames 20 --data-dir " + dir.path() + " --report " + dir.outside("r.json"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(read_file(dir.outside("r.json")).find("\"toasts\": []"), std::string::npos);
}

}  // namespace
}  // namespace sd::test
