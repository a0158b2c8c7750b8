#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/png_read.hpp"
#include "content/art/art.hpp"
#include "content/art/art_cache.hpp"
#include "content/art/lazy_art.hpp"
#include "platform/sdl/png_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sd::art {
namespace {

// A headless build is nearly free; a full one costs a noticeable fraction of a second (far
// more under the sanitizers), and each test runs in its own process. So checks that need the
// pixels are grouped into few tests, each on one shared full build.
const std::vector<ArtPiece>& headless() {
  static const std::vector<ArtPiece> pieces = build_art({.pixels = false});
  return pieces;
}

// The full build, drawn once for the whole test program: each test runs in a process of its own
// (many at once), so the first to come draws the art and keeps it in the build's art cache, under
// a lock the others wait on, and they read it from there. The cache is tied to the art code's
// version and checked whole, and the tests below that draw again compare with what it gave.
std::vector<ArtPiece> full_build() {
  const std::string folder = std::string(STARDRIFT_BUILD_DIR) + "/test-art";
  const std::string lock_path = std::string(STARDRIFT_BUILD_DIR) + "/test-art.lock";
  const int lock = ::open(lock_path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  std::optional<std::vector<ArtPiece>> kept = load_art_cache(folder);
  if (!kept) {
    kept = build_art();
    save_art_cache(folder, *kept);
  }
  if (lock >= 0) ::close(lock);  // lets the lock go
  return std::move(*kept);
}

// One full build and one headless build, shared by the tests of a process.
class Catalogue : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    full_ = new std::vector<ArtPiece>(full_build());
    headless_ = new std::vector<ArtPiece>(build_art({.pixels = false}));
  }
  static void TearDownTestSuite() {
    delete full_;
    delete headless_;
    full_ = headless_ = nullptr;
  }
  static const ArtPiece& piece(const std::string& name) {
    const ArtPiece* p = find_piece(*full_, name);
    if (!p) throw std::runtime_error("no piece " + name);
    return *p;
  }
  static std::vector<ArtPiece>* full_;
  static std::vector<ArtPiece>* headless_;
};
std::vector<ArtPiece>* Catalogue::full_ = nullptr;
std::vector<ArtPiece>* Catalogue::headless_ = nullptr;

float alpha(const Image& img, int x, int y) { return static_cast<float>(img.at(x, y)[3]) / 255.f; }

// Width and height, in the piece's units, of the part that is at least half opaque.
glm::vec2 solid_extent(const ArtPiece& p) {
  int x0 = p.image.width, y0 = p.image.height, x1 = -1, y1 = -1;
  for (int y = 0; y < p.image.height; ++y)
    for (int x = 0; x < p.image.width; ++x)
      if (p.image.at(x, y)[3] >= 128) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {0.f, 0.f};
  return glm::vec2(static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1)) / p.pixels_per_unit;
}

float luminance(const std::uint8_t* px) {
  const float r = px[0], g = px[1], b = px[2];
  return (0.3f * r + 0.59f * g + 0.11f * b) / 255.f;
}

// Mean absolute difference of two rows' colour, 0..1.
float row_difference(const Image& img, int a, int b) {
  double sum = 0.0;
  for (int x = 0; x < img.width; ++x)
    for (int c = 0; c < 4; ++c) sum += std::abs(static_cast<int>(img.at(x, a)[c]) - static_cast<int>(img.at(x, b)[c]));
  return static_cast<float>(sum / (img.width * 4.0 * 255.0));
}

// Alpha sampled on a small grid over the whole image, for comparing silhouettes.
std::vector<float> silhouette(const Image& img, int n = 24) {
  std::vector<float> out;  // row by row: sample (i, j) at j * n + i
  out.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      out.push_back(alpha(img, (2 * i + 1) * img.width / (2 * n), (2 * j + 1) * img.height / (2 * n)));
  return out;
}

// ---- The catalogue's contents ----

TEST(Contents, NamesAreUniqueAndEveryPieceHasASizeAndAValidPivot) {
  std::set<std::string> seen;
  for (const ArtPiece& p : headless()) {
    EXPECT_TRUE(seen.insert(p.name).second) << "duplicate " << p.name;
    EXPECT_GT(p.image.width, 0) << p.name;
    EXPECT_GT(p.image.height, 0) << p.name;
    EXPECT_GT(p.pixels_per_unit, 0.f) << p.name;
    EXPECT_GE(p.pivot.x, 0.f);
    EXPECT_LE(p.pivot.x, 1.f);
    EXPECT_GE(p.pivot.y, 0.f);
    EXPECT_LE(p.pivot.y, 1.f);
  }
}

struct Family {
  std::string prefix;
  int count;
};

class FamilyCount : public ::testing::TestWithParam<Family> {};

TEST_P(FamilyCount, HasTheExpectedNumberOfPieces) {
  const Family& f = GetParam();
  const auto n = std::count_if(headless().begin(), headless().end(),
                               [&](const ArtPiece& p) { return p.name.rfind(f.prefix, 0) == 0; });
  EXPECT_EQ(n, f.count) << f.prefix;
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyCount,
                         ::testing::Values(Family{"enemy_", kEnemyLooks}, Family{"shot_", kWeaponLevels* kGuns},
                                           Family{"pickup_spin_", kPickupKinds}, Family{"background_", kBackgrounds},
                                           Family{"explosion_", kExplosionFrames}, Family{"hit_", kHitFrames},
                                           Family{"cancel_", kCancelFrames},
                                           Family{"pickup_flash_", kPickupFlashFrames},
                                           Family{"heal_effect_", kHealFrames}, Family{"laser_beam_", kLaserLevels},
                                           Family{"laser_hit_", 4}, Family{"bullet_", 12}, Family{"button_", 15},
                                           Family{"asteroid_", 3}, Family{"nebula_wisp_", 2}, Family{"star_small_", 2}),
                         [](const auto& info) {
                           std::string s = info.param.prefix;
                           s.erase(std::remove(s.begin(), s.end(), '_'), s.end());
                           return s;
                         });

TEST(Contents, EveryNamedPieceTheGameUsesExists) {
  std::vector<std::string> names = {
      "ship",         "ship_alt",         "boss",           "rocket",        "laser_glow",
      "laser_melt",   "star_score",       "heal",           "shield",        "planet",
      "panel",        "panel_small",      "panel_header",   "ui_star_on",    "ui_star_off",
      "map_star_on",  "map_star_off",     "map_lock",       "map_open",      "map_current",
      "map_boss",     "map_ring_current", "map_ring_boss",  "map_line_lock", "map_line_unlock",
      "map_box",      "map_marker",       "map_background", "map_bar",       "map_pill",
      "offer_card",   "bar_frame",        "bar_fill",       "bar_fill_boss", "title_logo",
      "slider_track", "slider_fill",      "slider_knob",    "switch_on",     "switch_off"};
  for (const char* icon :
       {"shield", "ultimate", "pause", "play", "sound_on", "sound_off", "back",   "next", "home",  "restart",
        "quit",   "rate",     "lock",  "coin", "settings", "endless",   "trophy", "shop", "power", "hand"})
    names.push_back(std::string("icon_") + icon);
  for (int i = 0; i < kEnemyLooks; ++i) names.push_back(enemy_name(i));
  for (int f = 0; f < 3; ++f) names.push_back(frame_name("rocket_exhaust", f));
  for (int g = 0; g < kGuns; ++g)
    for (int l = 0; l < kWeaponLevels; ++l) names.push_back(shot_name(g, l));
  for (int id = 0; id < kPickupKinds; ++id) {
    names.push_back(pickup_name(id));
    names.push_back(pickup_spin_name(id));
  }
  for (const std::string& n : names) EXPECT_NE(find_piece(headless(), n), nullptr) << n;
  EXPECT_EQ(find_piece(headless(), "no_such_piece"), nullptr);
}

TEST(Names, NumberedFamiliesAreSpelledOneWay) {
  EXPECT_EQ(enemy_name(0), "enemy_00");
  EXPECT_EQ(enemy_name(21), "enemy_21");
  EXPECT_EQ(shot_name(2, 1), "shot_2_1");
  EXPECT_EQ(pickup_spin_name(3), "pickup_spin_3");
  EXPECT_EQ(frame_name("explosion", 4), "explosion_4");
  EXPECT_EQ(background_name(2), "background_2");
  for (int i = 0; i < kEnemyLooks; ++i) EXPECT_EQ(is_boss_look(i), i >= 13 && i <= 20) << i;
}

// ---- Headless ----

TEST_F(Catalogue, HeadlessBuildKeepsEveryNameAndSizeButNoPixels) {
  ASSERT_EQ(headless_->size(), full_->size());
  for (std::size_t i = 0; i < full_->size(); ++i) {
    const ArtPiece& h = (*headless_)[i];
    const ArtPiece& f = (*full_)[i];
    EXPECT_EQ(h.name, f.name);
    EXPECT_EQ(h.image.width, f.image.width) << f.name;
    EXPECT_EQ(h.image.height, f.image.height) << f.name;
    EXPECT_EQ(h.pixels_per_unit, f.pixels_per_unit) << f.name;
    EXPECT_EQ(h.kind, f.kind) << f.name;
    EXPECT_FALSE(h.image.has_pixels()) << f.name;
    EXPECT_EQ(f.image.rgba.size(), static_cast<std::size_t>(f.image.width) * f.image.height * 4) << f.name;
  }
}

TEST_F(Catalogue, AnyNumberOfThreadsDrawsTheSamePixels) {
  const auto& one = *full_;  // as many threads as the machine has, against three
  const auto many = build_art({.pixels = true, .threads = 3});
  ASSERT_EQ(one.size(), many.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].name, many[i].name);
    EXPECT_TRUE(one[i].image.rgba == many[i].image.rgba) << one[i].name;
  }
}

TEST_F(Catalogue, DrawingOneGroupAStepGivesTheSamePieces) {
  ArtBuilder steps(true);
  ASSERT_GT(steps.groups(), 1u);
  std::size_t calls = 0;
  for (bool more = true; more;) {
    more = steps.step();  // false with the last group
    ++calls;
    EXPECT_EQ(steps.drawn(), calls);
  }
  EXPECT_EQ(calls, steps.groups());
  EXPECT_EQ(steps.drawn(), steps.groups());
  EXPECT_FALSE(steps.step());  // nothing left to draw
  const auto pieces = steps.take();
  const auto& one = *full_;
  ASSERT_EQ(one.size(), pieces.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].name, pieces[i].name);
    EXPECT_EQ(one[i].pixels_per_unit, pieces[i].pixels_per_unit) << one[i].name;
    EXPECT_TRUE(one[i].image.rgba == pieces[i].image.rgba) << one[i].name;
  }
  // Taking before the last step draws what is left.
  ArtBuilder early(false);
  early.step();
  const auto sizes = early.take();
  ASSERT_EQ(sizes.size(), headless_->size());
  for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(sizes[i].name, (*headless_)[i].name);
}

TEST_F(Catalogue, GroupsHandedOverAsBytesComeBackWhole) {
  // Every group of a full build through the bytes and back into a second builder, in an order of
  // its own (workers finish in any order), gives build_art's pieces.
  ArtBuilder drawn(true), joined(false);
  ASSERT_EQ(drawn.groups(), joined.groups());
  for (std::size_t g = drawn.groups(); g-- > 0;) {
    ASSERT_TRUE(drawn.draw(g));
    std::vector<ArtPiece> back;
    ASSERT_TRUE(pieces_from_bytes(pieces_to_bytes(drawn.pieces_of(g)), back)) << "group " << g;
    EXPECT_TRUE(joined.put(g, std::move(back)));
  }
  EXPECT_FALSE(joined.put(0, {}));                // drawn already
  EXPECT_FALSE(joined.put(joined.groups(), {}));  // no such group
  EXPECT_FALSE(joined.step());                    // nothing left to draw
  const auto pieces = joined.take();
  const auto& one = *full_;
  ASSERT_EQ(one.size(), pieces.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].name, pieces[i].name);
    EXPECT_EQ(one[i].image.width, pieces[i].image.width) << one[i].name;
    EXPECT_EQ(one[i].pivot, pieces[i].pivot) << one[i].name;
    EXPECT_EQ(one[i].kind, pieces[i].kind) << one[i].name;
    EXPECT_TRUE(one[i].image.rgba == pieces[i].image.rgba) << one[i].name;
  }
}

// Pieces asked for one by one from the lazily drawn art, in an order of their own (the last group
// first) and while helpers draw the rest, have exactly the pixels of build_art; so does every
// piece once all are drawn, and the catalogue has build_art's names and sizes before any.
TEST_F(Catalogue, ArtDrawnAsAskedForHasTheSamePixels) {
  const auto& one = *full_;
  for (const int helpers : {0, 3}) {
    LazyArt lazy({.helpers = helpers});
    ASSERT_EQ(lazy.catalogue().size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
      EXPECT_EQ(lazy.catalogue()[i].name, one[i].name);
      EXPECT_EQ(lazy.catalogue()[i].image.width, one[i].image.width) << one[i].name;
      EXPECT_FALSE(lazy.catalogue()[i].image.has_pixels()) << one[i].name;
    }
    for (std::size_t i = one.size(); i-- > 0;) {
      const std::optional<std::size_t> at = lazy.find(one[i].name);
      ASSERT_EQ(at, i);
      const ArtPiece* p = lazy.drawn(*at);
      ASSERT_NE(p, nullptr) << one[i].name;
      EXPECT_EQ(p->name, one[i].name);
      EXPECT_EQ(p->pivot, one[i].pivot) << one[i].name;
      EXPECT_EQ(p->round, one[i].round) << one[i].name;
      EXPECT_TRUE(p->image.rgba == one[i].image.rgba) << one[i].name << " with " << helpers << " helpers";
    }
    EXPECT_EQ(lazy.groups_drawn(), lazy.groups());
    EXPECT_EQ(lazy.drawn(one.size()), nullptr) << "no such piece";
    EXPECT_FALSE(lazy.find("no_such_piece"));
  }
}

// With a cache folder the lazily drawn art is kept whole, even when the art is let go after one
// piece was asked for (what is left is drawn first), and the kept file reads back as every piece
// with build_art's pixels.
TEST_F(Catalogue, ArtDrawnAsAskedForIsKeptWhole) {
  const std::string folder = std::string(STARDRIFT_BUILD_DIR) + "/test-lazy-art-" + std::to_string(::getpid());
  std::filesystem::remove_all(folder);
  for (const int helpers : {0, 2}) {
    {
      LazyArt lazy({.helpers = helpers, .cache_folder = folder, .first = {"title_logo"}});
      ASSERT_NE(lazy.drawn(*lazy.find("ship")), nullptr);
    }
    const auto kept = load_art_cache(folder);
    ASSERT_TRUE(kept) << helpers << " helpers";
    ASSERT_EQ(kept->size(), full_->size());
    for (const ArtPiece& p : *full_) {
      const ArtPiece* k = find_piece(*kept, p.name);
      ASSERT_NE(k, nullptr) << p.name;
      EXPECT_EQ(k->pivot, p.pivot) << p.name;
      EXPECT_EQ(k->kind, p.kind) << p.name;
      EXPECT_TRUE(k->image.rgba == p.image.rgba) << p.name;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left";
    std::filesystem::remove_all(folder);
  }
}

TEST(ArtBytes, TheReaderRefusesBytesTheWriterDidNotWrite) {
  ArtPiece a;
  a.name = "dot";
  a.image.width = 2;
  a.image.height = 1;
  a.image.rgba = {1, 2, 3, 4, 5, 6, 7, 8};
  a.pivot = {0.25f, 0.75f};
  a.kind = ArtKind::Interface;
  ArtPiece sizes_only = a;
  sizes_only.image.rgba.clear();
  const std::string good = pieces_to_bytes({a, sizes_only});
  std::vector<ArtPiece> out;
  ASSERT_TRUE(pieces_from_bytes(good, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].image.rgba, a.image.rgba);
  EXPECT_FALSE(out[1].image.has_pixels());
  EXPECT_EQ(out[1].image.width, 2);

  std::string wrong_pixels = pieces_to_bytes({a});
  wrong_pixels[4 + 4 + 3 + 4] = 3;  // the width no longer fits the 8 bytes of pixels
  std::string huge_count = good;
  huge_count[3] = 0x7f;
  const std::string cases[] = {good.substr(0, good.size() - 1), good + "x", "", wrong_pixels, huge_count};
  for (const std::string& bad : cases) {
    std::vector<ArtPiece> kept(1);
    EXPECT_FALSE(pieces_from_bytes(bad, kept)) << bad.size() << " bytes";
    EXPECT_EQ(kept.size(), 1u);  // a refused read leaves the output as it was
  }
}

// ---- Sizes in the world: a view is 10 units high and 5.625 wide ----

struct SizeCase {
  std::string name;
  float min_extent;  // the larger of solid width and height, in world units
  float max_extent;
};

std::vector<SizeCase> size_cases() {
  std::vector<SizeCase> v = {
      {"star_score", 0.2f, 0.35f}, {"heal", 0.25f, 0.45f}, {"rocket", 0.15f, 0.4f}, {"boss", 2.6f, 3.1f}};
  for (int i = 0; i < kEnemyLooks; ++i)
    v.push_back(is_boss_look(i) ? SizeCase{enemy_name(i), 2.f, 3.f} : SizeCase{enemy_name(i), 0.6f, 1.05f});
  for (int g = 0; g < kGuns; ++g)
    for (int l = 0; l < kWeaponLevels; ++l) v.push_back({shot_name(g, l), 0.12f, 0.36f});
  for (const char* tone : {"red", "amber", "violet", "magenta"})
    for (const char* kind : {"small", "large", "needle"})
      v.push_back({std::string("bullet_") + tone + "_" + kind, 0.1f, 0.3f});
  for (int id = 0; id < kPickupKinds; ++id) v.push_back({pickup_name(id), 0.3f, 0.5f});
  return v;
}

TEST_F(Catalogue, SolidPartsHaveTheirIntendedSizesInTheView) {
  for (const SizeCase& c : size_cases()) {
    const glm::vec2 e = solid_extent(piece(c.name));
    const float big = std::max(e.x, e.y);
    EXPECT_GE(big, c.min_extent) << c.name << " " << e.x << " x " << e.y;
    EXPECT_LE(big, c.max_extent) << c.name << " " << e.x << " x " << e.y;
  }
  for (const char* name : {"ship", "ship_alt"}) {
    const glm::vec2 e = solid_extent(piece(name));
    EXPECT_NEAR(e.x, 0.9f, 0.08f) << name;
    EXPECT_GT(e.y, e.x) << name;  // longer than wide, nose up
  }
  // Every boss outweighs every ordinary enemy many times over.
  float largest_ordinary = 0.f, smallest_boss = 1e9f;
  for (int i = 0; i < kEnemyLooks; ++i) {
    const glm::vec2 e = solid_extent(piece(enemy_name(i)));
    const float area = e.x * e.y;
    if (is_boss_look(i)) {
      smallest_boss = std::min(smallest_boss, area);
    } else {
      largest_ordinary = std::max(largest_ordinary, area);
    }
  }
  EXPECT_GT(smallest_boss, 4.f * largest_ordinary);
}

// ---- Looks ----

TEST_F(Catalogue, LooksAreDistinctCrispAnimatedAndReadable) {
  // Enemy looks are distinct silhouettes.
  std::vector<std::vector<float>> shapes;
  shapes.reserve(kEnemyLooks);
  for (int i = 0; i < kEnemyLooks; ++i) shapes.push_back(silhouette(piece(enemy_name(i)).image));
  for (int a = 0; a < kEnemyLooks; ++a) {
    for (int b = a + 1; b < kEnemyLooks; ++b) {
      float diff = 0.f;
      for (std::size_t k = 0; k < shapes[a].size(); ++k) diff += std::abs(shapes[a][k] - shapes[b][k]);
      EXPECT_GT(diff / static_cast<float>(shapes[a].size()), 0.04f) << enemy_name(a) << " looks like " << enemy_name(b);
    }
  }
  // Sprites are anti-aliased, with solid bodies and clear corners.
  for (const char* name : {"ship", "enemy_00", "enemy_16", "star_score", "button_cyan_small", "map_open"}) {
    const Image& img = piece(name).image;
    int solid = 0, partial = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const int a = img.at(x, y)[3];
        solid += a == 255;
        partial += a > 0 && a < 255;
      }
    EXPECT_GT(solid, img.width * img.height / 20) << name;
    EXPECT_GT(partial, img.width + img.height) << name;  // soft edges and glow, not hard steps
    EXPECT_EQ(img.at(0, 0)[3], 0) << name;               // room left for the glow to fade out
    EXPECT_EQ(img.at(img.width - 1, img.height - 1)[3], 0) << name;
  }
  // Animation frames change from one to the next.
  const std::pair<const char*, int> families[] = {{"explosion", kExplosionFrames}, {"hit", kHitFrames},
                                                  {"cancel", kCancelFrames},       {"pickup_flash", kPickupFlashFrames},
                                                  {"heal_effect", kHealFrames},    {"laser_hit", 4}};
  for (const auto& [family, frames] : families) {
    for (int f = 1; f < frames; ++f) {
      const Image& a = piece(frame_name(family, f - 1)).image;
      const Image& b = piece(frame_name(family, f)).image;
      ASSERT_EQ(a.width, b.width) << family;
      ASSERT_EQ(a.height, b.height) << family;
      double diff = 0.0;
      for (std::size_t i = 3; i < a.rgba.size(); i += 4) diff += std::abs(a.rgba[i] - b.rgba[i]);
      EXPECT_GT(diff / (static_cast<double>(a.rgba.size()) / 4.0) / 255.0, 0.005) << family << " frame " << f;
    }
  }
  EXPECT_NE(piece("ship").image.rgba, piece("ship_alt").image.rgba);
  // Stars that are on shine; stars that are off are dim.
  for (const char* size : {"ui_star", "map_star"}) {
    const Image& on = piece(std::string(size) + "_on").image;
    const Image& off = piece(std::string(size) + "_off").image;
    const std::uint8_t* c_on = on.at(on.width / 2, on.height / 2);
    const std::uint8_t* c_off = off.at(off.width / 2, off.height / 2);
    EXPECT_GT(luminance(c_on), 0.7f) << size;
    EXPECT_LT(luminance(c_off), 0.3f) << size;
    EXPECT_GT(c_on[0], c_on[2]) << size;  // gold: more red than blue
  }
}

// ---- Tiling ----

TEST_F(Catalogue, BackgroundsAndTheLaserTileSeamlesslyDownTheScreen) {
  for (int look = 0; look <= kBackgrounds; ++look) {  // the last one is the level map's
    const ArtPiece& bg = piece(look < kBackgrounds ? background_name(look) : std::string("map_background"));
    const Image& img = bg.image;
    EXPECT_EQ(bg.kind, ArtKind::Background);
    EXPECT_NEAR(static_cast<float>(img.width) / bg.pixels_per_unit, 5.625f, 0.01f);  // as wide as the view
    for (int y = 0; y < img.height; y += 37)
      for (int x = 0; x < img.width; x += 13) ASSERT_EQ(img.at(x, y)[3], 255) << look;
    // The last row runs into the first as smoothly as neighbouring rows run into each other.
    const float seam = row_difference(img, img.height - 1, 0);
    float neighbours = 0.f;
    for (int y = 1; y < img.height; ++y) neighbours = std::max(neighbours, row_difference(img, y - 1, y));
    EXPECT_LE(seam, neighbours * 1.05f + 1e-3f) << look;
    EXPECT_LT(seam, 0.03f) << look;
    EXPECT_GT(row_difference(img, 0, img.height / 2), 2.f * seam) << look;  // the comparison can tell rows apart
  }
  // The three backgrounds have different colours.
  std::vector<glm::vec3> means;
  for (int look = 0; look < kBackgrounds; ++look) {
    const Image& img = piece(background_name(look)).image;
    glm::dvec3 sum(0.0);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
      sum += glm::dvec3(img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]);
    means.push_back(glm::vec3(sum / (static_cast<double>(img.rgba.size()) / 4.0)));
  }
  for (int a = 0; a < kBackgrounds; ++a)
    for (int b = a + 1; b < kBackgrounds; ++b) EXPECT_GT(glm::length(means[a] - means[b]), 4.f) << a << " vs " << b;
  // Laser strips tile too, and are brightest along their middle.
  for (int level = 0; level < kLaserLevels; ++level) {
    const Image& img = piece("laser_beam_" + std::to_string(level)).image;
    EXPECT_LT(row_difference(img, img.height - 1, 0), 0.03f) << level;
    for (int y : {0, img.height / 3, img.height - 1}) {
      EXPECT_GT(alpha(img, img.width / 2, y), 0.9f) << level;
      EXPECT_LT(alpha(img, 0, y), 0.1f) << level;
      EXPECT_GT(luminance(img.at(img.width / 2, y)), 0.85f) << level;
    }
  }
}

// ---- The contact sheet ----

TEST_F(Catalogue, ContactSheetShowsEveryPieceAndSavesAsPng) {
  const int cell = 96, columns = 12;
  const Image sheet = contact_sheet(*full_, cell, columns);
  const int rows = static_cast<int>((full_->size() + columns - 1) / columns);
  ASSERT_EQ(sheet.width, cell * columns);
  ASSERT_EQ(sheet.height, cell * rows);
  const std::uint8_t* bg = sheet.at(1, cell / 2);  // inside the first cell's frame, outside its piece
  for (std::size_t i = 0; i < full_->size(); ++i) {
    const int cx = static_cast<int>(i % columns) * cell, cy = static_cast<int>(i / columns) * cell;
    int lit = 0;
    for (int y = cy + 4; y < cy + cell - 4; ++y)
      for (int x = cx + 4; x < cx + cell - 4; ++x) {
        const std::uint8_t* p = sheet.at(x, y);
        lit += std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 24;
      }
    EXPECT_GT(lit, 3) << (*full_)[i].name << " is invisible on the sheet";
  }
  // Written into the build folder, for people to look at.
  const std::string kSheet = std::string(STARDRIFT_BUILD_DIR) + "/art_contact_sheet.png";
  std::string why;
  ASSERT_TRUE(sdl::save_png(sheet, kSheet, &why)) << why;
  const Image back = test::read_png(kSheet, &why);
  ASSERT_TRUE(back.has_pixels()) << why;
  ASSERT_EQ(back.width, sheet.width);
  ASSERT_EQ(back.height, sheet.height);
  EXPECT_EQ(back.rgba, sheet.rgba) << "the sheet reads back as it was drawn";
}

}  // namespace
}  // namespace sd::art
