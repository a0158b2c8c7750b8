// Drawing on a small off-screen target with SDL's software renderer: what the draw list says
// must be what lands in the pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cmath>

#include "platform/app/draw_frame.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render.hpp"
#include "platform/sdl/sdl_draw.hpp"
#include "platform/sdl/sdl_text.hpp"
#include "platform/ui/ui.hpp"

namespace sd {
namespace {

// 90 x 160 pixels: 16 pixels per world unit, the world origin at (45, 80).
class OffscreenTest : public ::testing::Test {
protected:
  static constexpr int kW = 90, kH = 160;
  World world;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<sdl::Drawer> drawer;
  DrawList list;
  std::shared_ptr<Sprite> square = solid_sprite(2.f);  // 2 x 2 world units

  OffscreenTest() {
    world.make_current();
    world.service<Screen>().width = kW;
    world.service<Screen>().height = kH;
    world.create("Camera").add<Camera>();
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer) drawer = std::make_unique<sdl::Drawer>(renderer);
    world.service<Graphics>().background = Color::hex(0x000000);
  }
  ~OffscreenTest() override {
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  void SetUp() override { ASSERT_NE(renderer, nullptr) << SDL_GetError(); }

  static std::shared_ptr<Sprite> solid_sprite(float units) {
    Image img;
    img.width = img.height = 8;
    img.rgba.assign(std::size_t{8} * 8 * 4, 255);
    return Sprite::from_image(img, 8.f / units);
  }
  SpriteRenderer& add(Vec3 at, Color c, int order) {
    Entity& e = world.create("s");
    e.transform().set_position(at);
    auto& r = e.add<SpriteRenderer>();
    r.sprite = square;
    r.color = c;
    r.draw_order = order;
    return r;
  }
  int draw() {
    build_draw_list(world, kW, kH, list);
    const int calls = drawer->draw(list, SDL_Rect{0, 0, kW, kH});
    SDL_RenderPresent(renderer);
    return calls;
  }
  Color8 at(int x, int y) const {
    const auto* p =
        static_cast<const std::uint8_t*>(surface->pixels) + std::ptrdiff_t{y} * surface->pitch + std::ptrdiff_t{x} * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  int run_of(int y, Color8 c) const {
    int n = 0;
    for (int x = 0; x < kW; ++x) {
      const Color8 p = at(x, y);
      if (std::abs(p.r - c.r) < 8 && std::abs(p.g - c.g) < 8 && std::abs(p.b - c.b) < 8) ++n;
    }
    return n;
  }
};

constexpr Color8 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(OffscreenTest, TheHigherDrawOrderCoversTheLower) {
  auto& red = add({0.f, 0.f, 0.f}, Color::hex(0xff0000), 1);
  auto& blue = add({0.5f, 0.f, 0.f}, Color::hex(0x0000ff), 0);
  draw();
  EXPECT_EQ(at(45, 80), kRed);
  EXPECT_EQ(at(45 + 20, 80), kBlue);  // the part of blue that red does not cover
  EXPECT_EQ(at(5, 5), (Color8{0, 0, 0, 255}));
  red.draw_order = -1;
  blue.draw_order = 0;
  draw();
  EXPECT_EQ(at(45, 80), kBlue);
}

TEST_F(OffscreenTest, ASpriteTurnedAboutItsUpAxisIsDrawnNarrower) {
  auto& r = add({0.f, 0.f, 0.f}, Color::hex(0xff0000), 0);
  draw();
  EXPECT_NEAR(run_of(80, kRed), 32, 1);
  r.transform().set_rotation(euler({0.f, 60.f, 0.f}));
  draw();
  EXPECT_NEAR(run_of(80, kRed), 16, 1);
  // Height is unchanged by a turn about the up axis.
  int tall = 0;
  for (int y = 0; y < kH; ++y)
    if (at(45, y) == kRed) ++tall;
  EXPECT_NEAR(tall, 32, 1);
}

TEST_F(OffscreenTest, AdditiveBlendingAddsLight) {
  add({0.f, 0.f, 0.f}, Color::hex(0x800000), 0);
  auto& glow = add({0.f, 0.f, 0.f}, Color::hex(0x008000), 1);
  glow.set_material(Material::make(nullptr, BlendMode::Additive));
  draw();
  const Color8 p = at(45, 80);
  EXPECT_NEAR(p.r, 0x80, 2);
  EXPECT_NEAR(p.g, 0x80, 2);
}

TEST_F(OffscreenTest, ThousandsOfSpritesOfOneTextureAreOneCall) {
  // As triangles, the way an accelerated renderer draws (copies are one call each).
  drawer = std::make_unique<sdl::Drawer>(renderer, false);
  for (int i = 0; i < 3000; ++i) add({0.01f * static_cast<float>(i % 100), 0.f, 0.f}, Color::white(), 0);
  EXPECT_EQ(draw(), 1);
}

TEST_F(OffscreenTest, ChangedPixelsAreUploadedAgain) {
  Image img;
  img.width = img.height = 4;
  img.rgba.assign(std::size_t{4} * 4 * 4, 255);
  auto tex = Texture::make(img);
  auto& r = add({0.f, 0.f, 0.f}, Color::white(), 0);
  r.sprite = Sprite::from_texture(tex, 2.f);
  draw();
  EXPECT_EQ(at(45, 80), (Color8{255, 255, 255, 255}));
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 1] = 0;  // magenta now
  tex->replace(img);
  draw();
  EXPECT_EQ(at(45, 80), (Color8{255, 0, 255, 255}));
}

TEST_F(OffscreenTest, MaskedContentStaysInsideItsViewport) {
  // A canvas the size of the target; a 40 x 40 masked box at its centre holding a child twice
  // its size.
  Entity& canvas = world.create("Canvas");
  auto& c = canvas.add<ui::Canvas>();
  c.reference_resolution = {kW, kH};
  Entity& box = ui::create_element(world, "Box", canvas);
  box.get<ui::LayoutBox>()->place({0.5f, 0.5f}, {0.f, 0.f}, {40.f, 40.f});
  box.add<ui::ClipRect>();
  Entity& big = ui::create_element(world, "Big", box);
  big.get<ui::LayoutBox>()->place({0.5f, 0.5f}, {0.f, 0.f}, {80.f, 80.f});
  big.add<ui::Image>().color = Color::hex(0x00ff00);
  draw();
  EXPECT_EQ(at(45, 80), (Color8{0, 255, 0, 255}));
  EXPECT_EQ(at(45 + 19, 80), (Color8{0, 255, 0, 255}));
  EXPECT_EQ(at(45 + 25, 80), (Color8{0, 0, 0, 255}));  // inside the child, outside the box
}

// --- Copies against triangles --------------------------------------------------------------

// A picture that shows which way it is turned or flipped: red growing to the right, a blue
// stripe along its top, a transparent corner at the bottom right.
Image telltale(int size) {
  Image img;
  img.width = img.height = size;
  img.rgba.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(40 + 215 * x / (size - 1));
      p[1] = 60;
      p[2] = y < size / 4 ? 255 : 0;
      p[3] = x > size * 3 / 4 && y > size * 3 / 4 ? 0 : 255;
    }
  return img;
}

// A target in a window's pixel format, which the drawer blends copies onto itself; `copies`
// false draws triangles through SDL.
struct Target {
  static constexpr int kW = 90, kH = 160;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  std::unique_ptr<sdl::Drawer> drawer;
  explicit Target(bool copies) {
    if (renderer) drawer = std::make_unique<sdl::Drawer>(renderer, copies, surface);
  }
  ~Target() {
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  void draw(const DrawList& list) {
    drawer->draw(list, SDL_Rect{0, 0, kW, kH});
    SDL_RenderPresent(renderer);
  }
  const std::uint8_t* px(int x, int y) const {
    return static_cast<const std::uint8_t*>(surface->pixels) + std::ptrdiff_t{y} * surface->pitch +
           std::ptrdiff_t{x} * 4;
  }
};

// Mean difference per channel over the whole target, and the larger sum of all channels.
struct Difference {
  double mean = 0.0;
  double ink = 0.0;
};
Difference compare(const Target& a, const Target& b) {
  double sum = 0.0, ink_a = 0.0, ink_b = 0.0;
  for (int y = 0; y < Target::kH; ++y)
    for (int x = 0; x < Target::kW; ++x)
      for (int c = 0; c < 3; ++c) {
        sum += std::abs(a.px(x, y)[c] - b.px(x, y)[c]);
        ink_a += a.px(x, y)[c];
        ink_b += b.px(x, y)[c];
      }
  return {sum / (Target::kW * Target::kH * 3.0), std::max(ink_a, ink_b)};
}

struct CopyCase {
  const char* name;
  float turn_degrees;
  float scale;  // of the sprite's 1.5 units
  bool flip_x;
  BlendMode blend;
  Color color;
  std::size_t frames;  // the sprites' turns differ unless they are upright
};

class CopiesTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopiesTest, ACopyShowsWhatTheTrianglesShow) {
  const CopyCase& k = GetParam();
  World world;
  world.make_current();
  world.create("Camera").add<Camera>();
  world.service<Graphics>().background = Color::hex(0x405070);  // light enough to show how light adds
  // 16 texels at 1.5 units: 24 pixels at 16 pixels a unit, so the picture is scaled.
  auto sprite = Sprite::from_image(telltale(16), 16.f / 1.5f);
  for (int i = 0; i < 3; ++i) {
    Entity& e = world.create("s");
    e.transform().set_position({-1.5f + 1.5f * static_cast<float>(i), 2.f - 2.f * static_cast<float>(i), 0.f});
    e.transform().set_rotation(euler({0.f, 0.f, k.turn_degrees * static_cast<float>(i + 1)}));
    e.transform().set_local_scale(Vec3{k.scale});
    auto& r = e.add<SpriteRenderer>();
    r.sprite = sprite;
    r.color = k.color;
    r.flip_x = k.flip_x;
    if (k.blend == BlendMode::Additive) r.set_material(Material::make(nullptr, BlendMode::Additive));
  }
  DrawList list;
  build_draw_list(world, Target::kW, Target::kH, list);
  Target copies(true), triangles(false);
  ASSERT_NE(copies.renderer, nullptr) << SDL_GetError();
  ASSERT_TRUE(copies.drawer->draws_copies());
  ASSERT_FALSE(triangles.drawer->draws_copies());
  copies.draw(list);
  triangles.draw(list);
  EXPECT_EQ(copies.drawer->cached_frames(), k.frames) << "each look and turn is drawn from a frame of its own";
  const Difference d = compare(copies, triangles);
  // Only the edges differ (whole-pixel placement, filtering): a wrong turn, flip, tint or blend
  // moves whole areas of colour and the mean by far more.
  EXPECT_LT(d.mean, 2.5) << k.name;
  EXPECT_GT(d.ink, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, CopiesTest,
    ::testing::Values(CopyCase{"upright", 0.f, 1.f, false, BlendMode::Alpha, Color::white(), 1},
                      CopyCase{"turned", 37.f, 1.f, false, BlendMode::Alpha, Color::white(), 3},
                      CopyCase{"turned_flipped", 111.f, 1.f, true, BlendMode::Alpha, Color::white(), 3},
                      CopyCase{"smaller", 200.f, 0.6f, false, BlendMode::Alpha, Color::white(), 3},
                      CopyCase{"additive", 75.f, 1.f, false, BlendMode::Additive, Color::white(), 3},
                      CopyCase{"tinted", 15.f, 1.f, false, BlendMode::Alpha, Color{1.f, 0.5f, 0.8f, 0.6f}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A scrolled background: a repeating opaque texture larger than the view, cut where it repeats.
TEST(CopiesBackgroundTest, AScrolledBackgroundIsCopiedWholeWithoutASeam) {
  World world;
  world.make_current();
  world.create("Camera").add<Camera>();
  world.service<Graphics>().background = Color::hex(0xff00ff);  // shows through any gap
  Image img;
  img.width = 32;
  img.height = 64;
  img.rgba.resize(std::size_t{32} * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(y * 4);
      p[1] = static_cast<std::uint8_t>(x * 8);
      p[2] = 90;
      p[3] = 255;
    }
  Entity& e = world.create("bg");
  auto& q = e.add<QuadRenderer>();
  q.size = {5.625f, 10.f};
  q.set_material(Material::make(Texture::make(img, true)));
  Target copies(true), triangles(false);
  ASSERT_NE(copies.renderer, nullptr) << SDL_GetError();
  for (float offset : {0.f, 0.3f, 0.77f}) {
    q.material().texture_offset = {0.f, offset};
    DrawList list;
    build_draw_list(world, Target::kW, Target::kH, list);
    copies.draw(list);
    triangles.draw(list);
    EXPECT_LT(compare(copies, triangles).mean, 2.5) << offset;
    for (int y = 0; y < Target::kH; ++y) {
      const std::uint8_t* p = copies.px(45, y);
      EXPECT_FALSE(p[0] == 255 && p[1] == 0 && p[2] == 255) << "a gap at row " << y << ", offset " << offset;
    }
  }
  EXPECT_EQ(copies.drawer->cached_frames(), 0u) << "a large quad is copied, not given frames";
}

// Frames are drawn once and kept while they are used; a look no longer drawn lets them go.
TEST(CopiesFramesTest, FramesAreKeptWhileUsedAndLetGoAfter) {
  World world;
  world.make_current();
  world.create("Camera").add<Camera>();
  auto sprite = Sprite::from_image(telltale(16), 16.f / 1.5f);
  Entity& e = world.create("s");
  e.transform().set_rotation(euler({0.f, 0.f, 30.f}));
  auto& r = e.add<SpriteRenderer>();
  r.sprite = sprite;
  Target t(true);
  ASSERT_NE(t.renderer, nullptr) << SDL_GetError();
  DrawList list;
  for (int i = 0; i < 5; ++i) {
    build_draw_list(world, Target::kW, Target::kH, list);
    t.draw(list);
  }
  EXPECT_EQ(t.drawer->cached_frames(), 1u);
  e.transform().set_rotation(euler({0.f, 0.f, 60.f}));
  build_draw_list(world, Target::kW, Target::kH, list);
  t.draw(list);
  EXPECT_EQ(t.drawer->cached_frames(), 2u);
  // Two frames of a 24-pixel square, turned: each a little larger than the square.
  EXPECT_GT(t.drawer->cached_frame_pixels(), 2 * 24 * 24);
  EXPECT_LT(t.drawer->cached_frame_pixels(), 2 * 40 * 40);
  r.set_enabled(false);
  for (int i = 0; i < 250; ++i) {
    build_draw_list(world, Target::kW, Target::kH, list);
    t.draw(list);
  }
  EXPECT_EQ(t.drawer->cached_frames(), 0u);
  EXPECT_EQ(t.drawer->cached_frame_pixels(), 0);
}

// Which quads are rectangles, and how they lie.
TEST(QuadShapeTest, RectanglesAreTold) {
  const Color8 w{255, 255, 255, 255};
  const auto quad = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2 uv0 = {0.f, 0.f}, Vec2 uv1 = {1.f, 1.f}) {
    return std::array<Vertex, 4>{Vertex{a, w, uv0}, Vertex{b, w, {uv1.x, uv0.y}}, Vertex{c, w, uv1},
                                 Vertex{d, w, {uv0.x, uv1.y}}};
  };
  struct Case {
    const char* name;
    std::array<Vertex, 4> v;
    float width, height, turn;
    bool rectangle;
    bool mirrored;
  };
  const float c30 = std::cos(0.5235988f), s30 = std::sin(0.5235988f);
  auto skewed = quad({0, 0}, {10, 0}, {14, 10}, {4, 10});
  auto gradient = quad({0, 0}, {10, 0}, {10, 20}, {0, 20});
  gradient[2].color = {0, 0, 0, 255};
  auto crossed_uv = quad({0, 0}, {10, 0}, {10, 20}, {0, 20});
  crossed_uv[1].uv = {0.f, 1.f};
  const Case cases[] = {
      {"upright", quad({5, 5}, {15, 5}, {15, 25}, {5, 25}), 10.f, 20.f, 0.f, true, false},
      {"turned", quad({0, 0}, {10 * c30, 10 * s30}, {10 * c30 - 20 * s30, 10 * s30 + 20 * c30}, {-20 * s30, 20 * c30}),
       10.f, 20.f, 0.5235988f, true, false},
      {"mirrored", quad({10, 0}, {0, 0}, {0, 20}, {10, 20}), 10.f, 20.f, 3.1415927f, true, true},
      {"skewed", skewed, 0.f, 0.f, 0.f, false, false},
      {"foreshortened", quad({0, 0}, {10, 0}, {8, 10}, {2, 10}), 0.f, 0.f, 0.f, false, false},
      {"gradient", gradient, 0.f, 0.f, 0.f, false, false},
      {"coordinates across the sides", crossed_uv, 0.f, 0.f, 0.f, false, false},
      {"empty", quad({3, 3}, {3, 3}, {3, 3}, {3, 3}), 0.f, 0.f, 0.f, false, false},
  };
  for (const Case& k : cases) {
    sdl::QuadShape q;
    ASSERT_EQ(sdl::quad_shape(k.v.data(), q), k.rectangle) << k.name;
    if (!k.rectangle) continue;
    EXPECT_NEAR(q.width, k.width, 1e-3f) << k.name;
    EXPECT_NEAR(q.height, k.height, 1e-3f) << k.name;
    EXPECT_NEAR(std::abs(std::remainder(q.turn - k.turn, 6.2831853f)), 0.f, 1e-4f) << k.name;
    EXPECT_EQ(q.mirrored, k.mirrored) << k.name;
  }
}

TEST(TtfTextTest, TheShippedFontDrawsText) {
  const std::string fonts = std::string(STARDRIFT_SOURCE_ASSETS) + "/fonts/";
  sdl::TtfText text(fonts + "DejaVuSans.ttf", fonts + "DejaVuSans-Bold.ttf");
  ASSERT_TRUE(text.ready());
  TextStyle style;
  style.pixel_size = 32;
  const Image small = text.render("Hi", style);
  ASSERT_TRUE(small.has_pixels());
  EXPECT_GT(small.width, 20);
  EXPECT_GE(small.height, 32);
  int inked = 0;
  for (std::size_t i = 3; i < small.rgba.size(); i += 4) inked += small.rgba[i] > 128;
  EXPECT_GT(inked, 50);
  style.bold = true;
  EXPECT_GT(text.render("Hi", style).width, small.width - 1);
  style.wrap_width = 60;
  const Image wrapped = text.render("one two three four", style);
  EXPECT_LE(wrapped.width, 60);
  EXPECT_GT(wrapped.height, 2 * small.height);
  EXPECT_EQ(text.render("", style).width, 0);
}

TEST(TtfTextTest, AMissingFontGivesSizesWithoutPixels) {
  sdl::TtfText text("/nonexistent/font.ttf", "");
  TextStyle style;
  style.pixel_size = 20;
  const Image img = text.render("abc", style);
  EXPECT_FALSE(img.has_pixels());
  EXPECT_GT(img.width, 0);
}

}  // namespace
}  // namespace sd
