// Replays the inputs kept under fuzz/ (seeds and any input that once broke a reader) through
// the three readers, with the same checks as the fuzz targets.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/storage/nrbf.hpp"
#include "platform/storage/prefs.hpp"
#include "play/level_script.hpp"
#include "services/read_write_file.hpp"

namespace sd {
namespace {

std::vector<std::string> inputs(const std::string& target) {
  std::vector<std::string> out;
  const std::string root = std::string(STARDRIFT_TEST_DATA) + "/../fuzz";
  for (const std::string& dir : {root + "/regressions/" + target, root + "/seeds/" + target}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.is_regular_file()) out.push_back(e.path().string());
  }
  return out;
}

// Each input that reads as a list is written out and read again, and has to give the same values
// and library name. An empty set of inputs passes.
TEST(FuzzInputs, ListFileReader) {
  for (const std::string& path : inputs("list_file")) {
    const nrbf::ReadResult r = nrbf::read_list(test::slurp(path), level_list_schema());
    if (r.kind != nrbf::ReadResult::Kind::List) {
      // Anything that is not a list must be a serialised null or come with an error text.
      EXPECT_TRUE(r.kind == nrbf::ReadResult::Kind::Null || !r.error.empty()) << path;
      continue;
    }
    nrbf::ListSchema same = level_list_schema();
    // The writer takes the library name from the schema. Without this line a file from another
    // build would be written under the default name, and the comparison of libraries below would
    // fail.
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
    // The first parse may warn about bad input, but what it kept must format to text that parses
    // without warnings and to the same values.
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
    // The rule goes one way: a text the checker accepts must be read to its end, while one it
    // rejects may be read fully or in part.
    EXPECT_FALSE(check_level_script(text).ok && !r.complete) << path;
  }
}

}  // namespace
}  // namespace sd
