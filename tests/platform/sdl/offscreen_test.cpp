// Drawing on a small off-screen target with SDL's software renderer: what the draw list says
// must be what lands in the pixels.
#include <gtest/gtest.h>

#include <SDL.h>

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
