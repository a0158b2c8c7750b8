#include <gtest/gtest.h>

#include "platform/render/graphics.hpp"

namespace sd {
namespace {

struct LetterboxCase {
  int w, h;
  RectI expected;
};

class LetterboxTest : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTest, CentresTheLargestPortraitView) {
  const auto& c = GetParam();
  EXPECT_EQ(letterbox(c.w, c.h, 9.f / 16.f), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LetterboxTest,
                         ::testing::Values(LetterboxCase{540, 960, {0, 0, 540, 960}},      // exact
                                           LetterboxCase{1000, 960, {230, 0, 540, 960}},   // bars left and right
                                           LetterboxCase{540, 1200, {0, 120, 540, 960}},   // bars above and below
                                           LetterboxCase{1080, 1920, {0, 0, 1080, 1920}},  // high-DPI output
                                           LetterboxCase{0, 0, {0, 0, 0, 0}}));

Image sized(int w, int h) {
  Image i;
  i.width = w;
  i.height = h;
  return i;
}

TEST(SpriteTest, HasAWorldSizeWithoutPixels) {
  auto s = Sprite::from_image(sized(200, 50), 100.f);
  EXPECT_FALSE(s->texture->image().has_pixels());
  EXPECT_FLOAT_EQ(s->size().x, 2.f);
  EXPECT_FLOAT_EQ(s->size().y, 0.5f);
}

TEST(SpriteTest, UvOfASubRectangle) {
  auto tex = Texture::make(sized(100, 200));
  Sprite s;
  s.texture = tex;
  s.rect = {25, 50, 50, 100};
  const glm::vec4 uv = s.uv();
  EXPECT_FLOAT_EQ(uv.x, 0.25f);
  EXPECT_FLOAT_EQ(uv.y, 0.25f);
  EXPECT_FLOAT_EQ(uv.z, 0.75f);
  EXPECT_FLOAT_EQ(uv.w, 0.75f);
}

TEST(ColorTest, EightBitConversionRoundsAndClamps) {
  EXPECT_EQ(Color8::from({1.f, 0.f, 0.5f, 2.f}), (Color8{255, 0, 128, 255}));
  EXPECT_EQ(Color8::from({-1.f, 0.2f, 1.f, 0.f}), (Color8{0, 51, 255, 0}));
  EXPECT_EQ(Color8::from(Color::hex(0x12ab34)), (Color8{0x12, 0xab, 0x34, 255}));
}

class DrawListTest : public ::testing::Test {
protected:
  DrawList list;
  std::shared_ptr<Texture> a = Texture::make(sized(8, 8));
  std::shared_ptr<Texture> b = Texture::make(sized(8, 8));
  std::shared_ptr<Texture> tiled = Texture::make(sized(8, 8), /*repeat=*/true);
  const Vec2 pos[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

  DrawState with(const std::shared_ptr<Texture>& t, BlendMode m = BlendMode::Alpha) {
    DrawState s;
    s.texture = &t;
    s.blend = m;
    return s;
  }
};

TEST_F(DrawListTest, ConsecutiveQuadsOfOneStateShareABatch) {
  list.reset(100, 100);
  for (int i = 0; i < 1000; ++i) list.quad(with(a), pos, uv, {});
  list.quad(with(b), pos, uv, {});
  list.quad(with(b, BlendMode::Additive), pos, uv, {});
  list.quad(with(a), pos, uv, {});
  ASSERT_EQ(list.batches.size(), 4u);
  EXPECT_EQ(list.batches[0].index_count, 6000u);
  EXPECT_EQ(list.batches[0].vertex_count, 4000u);
  EXPECT_EQ(list.batches[1].texture.get(), b.get());
  EXPECT_EQ(list.batches[2].blend, BlendMode::Additive);
  EXPECT_EQ(list.batches[3].first_vertex, 4008u);
  // Indices count from their batch's first vertex.
  EXPECT_EQ(list.indices[list.batches[3].first_index], 0);
}

TEST_F(DrawListTest, ClipRectanglesSplitBatches) {
  list.reset(100, 100);
  DrawState s = with(a);
  list.quad(s, pos, uv, {});
  s.clipped = true;
  s.clip = {0, 0, 10, 10};
  list.quad(s, pos, uv, {});
  list.quad(s, pos, uv, {});
  s.clip = {0, 0, 20, 10};
  list.quad(s, pos, uv, {});
  EXPECT_EQ(list.batches.size(), 3u);
}

struct WrapCase {
  Vec2 tl, br;
  std::size_t pieces;
};

class WrapTest : public DrawListTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, CutsRepeatingTexturesIntoPiecesThatMapIntoOneStep) {
  const auto& c = GetParam();
  list.reset(100, 100);
  list.wrapped_quad(with(tiled), pos, c.tl, c.br, {});
  EXPECT_EQ(list.quad_count(), c.pieces);
  float area = 0.f;
  for (std::size_t q = 0; q < list.quad_count(); ++q) {
    const Vertex* v = &list.vertices[q * 4];
    for (int i = 0; i < 4; ++i) {
      EXPECT_GE(v[i].uv.x, -1e-5f);
      EXPECT_LE(v[i].uv.x, 1.f + 1e-5f);
      EXPECT_GE(v[i].uv.y, -1e-5f);
      EXPECT_LE(v[i].uv.y, 1.f + 1e-5f);
    }
    area += (v[1].position.x - v[0].position.x) * (v[3].position.y - v[0].position.y);
  }
  EXPECT_NEAR(area, 100.f * 100.f, 0.5f);  // the pieces cover the quad exactly
}

INSTANTIATE_TEST_SUITE_P(Ranges, WrapTest,
                         ::testing::Values(WrapCase{{0, 0}, {1, 1}, 1}, WrapCase{{0, 0.25f}, {1, 1.25f}, 2},
                                           WrapCase{{0.5f, 0.5f}, {1.5f, 1.5f}, 4}, WrapCase{{0, -2.7f}, {1, -1.7f}, 2},
                                           WrapCase{{0, 0}, {3, 1}, 3}));

// Past 2^24 (16777216) not every whole number is a float (they are two apart, then four), so a
// step of one cannot be counted there: these ranges are still cut at every whole number.
INSTANTIATE_TEST_SUITE_P(FarFromZero, WrapTest,
                         ::testing::Values(WrapCase{{0, 16777218.f}, {1, 16777220.f}, 2},
                                           WrapCase{{0, -16777220.f}, {1, -16777216.f}, 4},
                                           WrapCase{{33554432.f, 0}, {33554440.f, 1}, 8}));

TEST_F(DrawListTest, AScrolledTextureShowsItsTopHalfLowerDown) {
  // v from 0.5 to 1.5: the top half of the quad shows the texture's lower half, the bottom half
  // its upper half.
  list.reset(100, 100);
  list.wrapped_quad(with(tiled), pos, {0.f, 0.5f}, {1.f, 1.5f}, {});
  ASSERT_EQ(list.quad_count(), 2u);
  const Vertex* first = &list.vertices[0];
  const Vertex* second = &list.vertices[4];
  EXPECT_FLOAT_EQ(first[0].position.y, 0.f);
  EXPECT_FLOAT_EQ(first[3].position.y, 50.f);
  EXPECT_FLOAT_EQ(first[0].uv.y, 0.5f);
  EXPECT_FLOAT_EQ(first[3].uv.y, 1.f);
  EXPECT_FLOAT_EQ(second[0].position.y, 50.f);
  EXPECT_FLOAT_EQ(second[0].uv.y, 0.f);
  EXPECT_FLOAT_EQ(second[3].uv.y, 0.5f);
}

TEST_F(DrawListTest, TexturesThatDoNotRepeatAreNotCut) {
  list.reset(100, 100);
  list.wrapped_quad(with(a), pos, {0.f, 0.5f}, {1.f, 1.5f}, {});
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_FLOAT_EQ(list.vertices[3].uv.y, 1.5f);
}

}  // namespace
}  // namespace sd

namespace sd {
namespace {

// Only an image with a fully transparent pixel is bled; an opaque one is uploaded as it is,
// which is what bleeding it would give.
TEST(BleedTest, OnlyClearPixelsTakeTheirNeighboursColourAndOpaqueImagesNeedNothing) {
  auto image = [](int w, std::initializer_list<std::uint8_t> px) {
    Image img;
    img.width = w;
    img.rgba = px;
    img.height = static_cast<int>(img.rgba.size()) / 4 / w;
    return img;
  };
  const Image opaque = image(2, {10, 20, 30, 255, 1, 2, 3, 1, 4, 5, 6, 128, 7, 8, 9, 255});
  EXPECT_FALSE(has_clear_pixels(opaque));
  EXPECT_EQ(bleed_edges(opaque).rgba, opaque.rgba);
  Image scratch;
  EXPECT_EQ(&upload_pixels(opaque, scratch), &opaque) << "uploaded as it is";
  EXPECT_FALSE(has_clear_pixels(Image{}));
  EXPECT_FALSE(has_clear_pixels(image(1, {0, 0, 0, 7}))) << "faint is not clear";

  // A red pixel, then two clear black ones: both reach red within the two passes, still clear.
  const Image edge = image(3, {200, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(has_clear_pixels(edge));
  const Image bled = bleed_edges(edge);
  EXPECT_EQ(bled.rgba, (std::vector<std::uint8_t>{200, 0, 0, 255, 200, 0, 0, 0, 200, 0, 0, 0}));
  EXPECT_EQ(upload_pixels(edge, scratch).rgba, bled.rgba) << "the bled copy";
}

}  // namespace
}  // namespace sd
