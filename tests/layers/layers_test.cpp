// The floors of src/ hold: every #include of a source file names a header of its own folder or
// of a folder its folder stands on (src/layers.txt), and only the physics facility and the SDL
// backend include Box2D and SDL. The checker is also run on small made-up trees, so that a
// back-edge is shown to fail.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The pieces one after the other, appended to one string.
template <class... Pieces>
std::string cat(const Pieces&... pieces) {
  std::string s;
  ((s += pieces), ...);
  return s;
}

struct Table {
  std::vector<std::string> order;                         // the lines' names, as written
  std::map<std::string, std::vector<std::string>> below;  // direct
  std::vector<std::string> errors;
};

Table read_table(const std::string& text) {
  Table t;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      t.errors.push_back("line " + std::to_string(n) + ": no colon");
      continue;
    }
    const std::string name = line.substr(0, colon);
    if (t.below.count(name)) t.errors.push_back("line " + std::to_string(n) + ": " + name + " twice");
    std::istringstream rest(line.substr(colon + 1));
    std::vector<std::string> deps;
    for (std::string d; rest >> d;) {
      // A floor stands only on floors written before it: the table reads bottom up.
      if (!t.below.count(d))
        t.errors.push_back(
            cat("line ", std::to_string(n), ": ", name, " stands on ", d, ", which is not above it in the table"));
      deps.push_back(d);
    }
    t.order.push_back(name);
    t.below[name] = deps;
  }
  return t;
}

// Every name a floor may include: itself and all it stands on, through any number of floors.
std::set<std::string> reachable(const Table& t, const std::string& from) {
  std::set<std::string> seen{from};
  std::vector<std::string> todo{from};
  while (!todo.empty()) {
    const std::string f = todo.back();
    todo.pop_back();
    auto it = t.below.find(f);
    if (it == t.below.end()) continue;
    for (const std::string& d : it->second)
      if (seen.insert(d).second) todo.push_back(d);
  }
  return seen;
}

// The table's folder that holds a path relative to src/ (the longest that is a prefix), or ""
// for a file at the top of src/ (the programs' entries, which may include anything).
std::string folder_of(const Table& t, const std::string& rel) {
  std::string best;
  for (const std::string& f : t.order)
    if (rel.size() > f.size() && rel.compare(0, f.size(), f) == 0 && rel[f.size()] == '/' && f.size() > best.size())
      best = f;
  return best;
}

// The problems of one source tree: wrong-way includes, folders the table does not know, and
// Box2D or SDL outside their facilities.
std::vector<std::string> check_tree(const fs::path& src, const Table& t) {
  std::vector<std::string> out = t.errors;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(src))
    if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".hpp"))
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    const std::string rel = fs::relative(p, src).generic_string();
    const bool at_top = rel.find('/') == std::string::npos;
    const std::string folder = folder_of(t, rel);
    if (!at_top && folder.empty()) {
      out.push_back(rel + ": its folder is not in the table");
      continue;
    }
    const std::set<std::string> allowed = at_top ? std::set<std::string>{} : reachable(t, folder);
    std::ifstream in(p);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      const std::size_t h = line.find_first_not_of(" \t");
      if (h == std::string::npos || line.compare(h, 8, "#include") != 0) continue;
      const std::size_t q = line.find_first_of("\"<", h + 8);
      if (q == std::string::npos) continue;
      const std::size_t e = line.find(line[q] == '"' ? '"' : '>', q + 1);
      if (e == std::string::npos) continue;
      const std::string inc = line.substr(q + 1, e - q - 1);
      const std::string where = rel + ":" + std::to_string(n) + ": ";
      if (line[q] == '<') {
        const bool box2d = inc.rfind("box2d/", 0) == 0;
        const bool sdl = inc.rfind("SDL", 0) == 0;
        if (box2d && folder != "platform/physics") out.push_back(where + "Box2D outside platform/physics");
        if (sdl && folder != "platform/sdl") out.push_back(where + "SDL outside platform/sdl");
        continue;
      }
      if (inc.find('/') == std::string::npos) continue;  // a header beside the file, or a library's
      const std::string target = folder_of(t, inc);
      if (target.empty()) {
        if (fs::exists(src / inc)) out.push_back(where + inc + " is in a folder the table does not know");
        continue;
      }
      if (!at_top && !allowed.count(target)) out.push_back(cat(where, folder, " includes ", inc, " (", target, ")"));
    }
  }
  return out;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const fs::path kSrc = fs::path(STARDRIFT_TEST_DATA) / ".." / "src";

TEST(Layers, EveryIncludeOfTheSourcesRunsDownTheFloors) {
  const std::string text = slurp(kSrc / "layers.txt");
  ASSERT_FALSE(text.empty());
  const Table t = read_table(text);
  std::string all;
  for (const std::string& p : check_tree(kSrc, t)) all += p + "\n";
  EXPECT_TRUE(all.empty()) << all;
}

// A made-up tree: a lower floor, a higher one, and the engine's physics.
struct SmallTree : ::testing::Test {
  sd::test::TempDir dir;
  fs::path src = fs::path(dir.path()) / "src";
  const std::string table = "platform/core:\nplatform/physics: platform/core\nplay: platform/core\nplayer: play\n";

  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((src / rel).parent_path());
    std::ofstream(src / rel) << text;
  }
  void SetUp() override {
    write("platform/core/world.hpp", "#pragma once\n#include <vector>\n");
    write("platform/physics/physics.cpp", "#include <box2d/box2d.h>\n#include \"platform/core/world.hpp\"\n");
    write("play/rules.hpp", "#pragma once\n#include \"platform/core/world.hpp\"\n");
    write("player/ship.cpp", "#include \"play/rules.hpp\"\n#include \"player/ship.hpp\"\n");
    write("player/ship.hpp", "#pragma once\n");
    write("main.cpp", "#include \"player/ship.hpp\"\n");
  }
  std::vector<std::string> problems() { return check_tree(src, read_table(table)); }
};

TEST_F(SmallTree, DownwardIncludesPass) { EXPECT_TRUE(problems().empty()); }

TEST_F(SmallTree, EachWayOfBreakingTheFloorsIsFound) {
  struct Case {
    const char* what;
    const char* file;
    const char* text;
    const char* found;
  };
  const Case cases[] = {
      {"a back-edge up a floor", "play/score.cpp", "#include \"player/ship.hpp\"\n", "play includes player/ship.hpp"},
      {"the engine including the game", "platform/core/world.cpp", "  #include \"play/rules.hpp\"\n",
       "platform/core includes play/rules.hpp"},
      {"a folder the table does not know", "extras/thing.cpp", "\n",
       "extras/thing.cpp: its folder is not in the table"},
      {"Box2D outside physics", "play/body.cpp", "#include <box2d/b2_body.h>\n", "Box2D outside platform/physics"},
      {"SDL outside its backend", "player/pad.cpp", "#include <SDL.h>\n", "SDL outside platform/sdl"},
  };
  for (const Case& c : cases) {
    write(c.file, c.text);
    const std::vector<std::string> p = problems();
    ASSERT_EQ(p.size(), 1u) << c.what;
    EXPECT_NE(p[0].find(c.found), std::string::npos) << c.what << ": " << p[0];
    fs::remove(src / c.file);
  }
}

TEST(LayerTable, AFloorStandsOnlyOnFloorsBelowIt) {
  EXPECT_TRUE(read_table("a:\nb: a\n").errors.empty());
  const Table cycle = read_table("a: b\nb: a\n");
  ASSERT_FALSE(cycle.errors.empty());
  EXPECT_NE(cycle.errors[0].find("a stands on b"), std::string::npos) << cycle.errors[0];
  EXPECT_FALSE(read_table("a:\na:\n").errors.empty());
  EXPECT_FALSE(read_table("a b\n").errors.empty());
}

}  // namespace
