#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "platform/raster/canvas.hpp"
#include "platform/raster/noise.hpp"

namespace sd::raster {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Color kWhite{1.f, 1.f, 1.f, 1.f};

float alpha_sum(const Canvas& c) {
  double sum = 0.0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) sum += c.pixel(x, y).a;
  return static_cast<float>(sum);
}

float covered(const Shape& s, int size = 64) {
  Canvas c(size, size);
  c.fill(s, kWhite);
  return alpha_sum(c);
}

// ---- Coverage: the area under a shape's anti-aliased coverage matches its true area ----

struct AreaCase {
  std::string name;
  Shape shape;
  float area;
  float tolerance;  // relative
};

class ShapeArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ShapeArea, CoverageAddsUpToTheGeometricArea) {
  const AreaCase& c = GetParam();
  EXPECT_NEAR(covered(c.shape), c.area, c.area * c.tolerance) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeArea,
    ::testing::Values(
        AreaCase{"circle_r10", Shape::circle({32.f, 32.f}, 10.f), kPi * 100.f, 0.005f},
        AreaCase{"circle_off_grid", Shape::circle({31.37f, 30.81f}, 7.3f), kPi * 7.3f * 7.3f, 0.005f},
        AreaCase{"circle_r2", Shape::circle({20.25f, 20.5f}, 2.f), kPi * 4.f, 0.04f},
        AreaCase{"ellipse", Shape::ellipse({32.f, 32.f}, {20.f, 9.f}), kPi * 180.f, 0.01f},
        AreaCase{"ellipse_turned", Shape::ellipse({32.f, 32.f}, {20.f, 9.f}, 37.f), kPi * 180.f, 0.01f},
        AreaCase{"square", Shape::rounded_rect({32.f, 32.f}, {10.f, 6.f}, 0.f), 240.f, 0.002f},
        AreaCase{"rounded_rect", Shape::rounded_rect({32.f, 32.f}, {12.f, 8.f}, 4.f), 24.f * 16.f - (4.f - kPi) * 16.f,
                 0.005f},
        AreaCase{"rect_turned_45", Shape::rounded_rect({32.f, 32.f}, {10.f, 10.f}, 0.f, 45.f), 400.f, 0.01f},
        AreaCase{"capsule", Shape::capsule({16.f, 30.f}, {46.f, 36.f}, 5.f),
                 2.f * 5.f * std::sqrt(30.f * 30.f + 36.f) + kPi * 25.f, 0.01f},
        AreaCase{"triangle", Shape::polygon({{10.f, 10.f}, {50.f, 10.f}, {10.f, 40.f}}), 600.f, 0.005f},
        AreaCase{"concave_L", Shape::polygon({{10, 10}, {40, 10}, {40, 20}, {20, 20}, {20, 50}, {10, 50}}),
                 30.f * 10.f + 10.f * 30.f, 0.005f},
        AreaCase{"reversed_winding", Shape::polygon({{10, 10}, {10, 40}, {50, 10}}), 600.f, 0.005f},
        AreaCase{"ring_by_subtraction",
                 Shape::subtract(Shape::circle({32.f, 32.f}, 20.f), Shape::circle({32.f, 32.f}, 12.f)),
                 kPi*(400.f - 144.f), 0.01f},
        AreaCase{
            "lens_by_intersection",
            Shape::intersect(Shape::rounded_rect({32, 32}, {10, 10}, 0), Shape::rounded_rect({42, 32}, {10, 10}, 0)),
            200.f, 0.01f},
        AreaCase{"union_of_disjoint", Shape::unite(Shape::circle({16.f, 16.f}, 6.f), Shape::circle({46.f, 46.f}, 8.f)),
                 kPi * 100.f, 0.01f},
        AreaCase{"grown_square", Shape::offset(Shape::rounded_rect({32, 32}, {10, 10}, 0), 3.f),
                 400.f + 4.f * 20.f * 3.f + kPi * 9.f, 0.01f}),
    [](const auto& info) { return info.param.name; });

// Large shapes take the whole-tile shortcuts inside and outside; the result must not change.
TEST(Coverage, LargeShapesKeepTheirAreaThroughTheTileShortcuts) {
  EXPECT_NEAR(covered(Shape::circle({128.3f, 127.6f}, 100.f), 256), kPi * 10000.f, kPi * 10000.f * 0.001f);
  EXPECT_NEAR(covered(Shape::ellipse({128.f, 128.f}, {120.f, 40.f}, 20.f), 256), kPi * 4800.f, kPi * 4800.f * 0.01f);
  Canvas ring(256, 256);
  ring.stroke(Shape::circle({128.f, 128.f}, 90.f), 20.f, kWhite);
  EXPECT_NEAR(alpha_sum(ring), kPi * (100.f * 100.f - 80.f * 80.f), kPi * 3600.f * 0.002f);
  EXPECT_FLOAT_EQ(ring.pixel(128, 128).a, 0.f);
  EXPECT_FLOAT_EQ(ring.pixel(128, 38).a, 1.f);
  Canvas glow(256, 256);
  glow.glow(Shape::circle({128.f, 128.f}, 60.f), 4.f, kWhite);
  EXPECT_FLOAT_EQ(glow.pixel(128, 128).a, 1.f);
  EXPECT_GT(glow.pixel(128, 128 + 64).a, 0.2f);
  EXPECT_FLOAT_EQ(glow.pixel(2, 2).a, 0.f);
}

TEST(Shapes, ScalingAShapeScalesItsPositionAndArea) {
  const Shape big = Shape::scaled(Shape::circle({10.f, 12.f}, 5.f), 2.f);
  EXPECT_NEAR(covered(big), kPi * 100.f, 1.f);
  EXPECT_NEAR(big.distance({20.f, 24.f}), -10.f, 1e-4f);
  EXPECT_NEAR(big.distance({20.f, 38.f}), 4.f, 1e-4f);
  EXPECT_NEAR(big.bounds().max.x, 30.f, 1e-4f);
}

TEST(Polygon, FillRuleDecidesTheCentreOfAPentagram) {
  std::vector<vec2> star;
  for (int i = 0; i < 5; ++i) {
    const float a = -kPi / 2.f + static_cast<float>(i) * 4.f * kPi / 5.f;  // every second point
    star.push_back({32.f + 25.f * std::cos(a), 32.f + 25.f * std::sin(a)});
  }
  Canvas nonzero(64, 64), evenodd(64, 64);
  nonzero.fill(Shape::polygon(star, FillRule::NonZero), kWhite);
  evenodd.fill(Shape::polygon(star, FillRule::EvenOdd), kWhite);
  EXPECT_FLOAT_EQ(nonzero.pixel(32, 32).a, 1.f);
  EXPECT_FLOAT_EQ(evenodd.pixel(32, 32).a, 0.f);
  // A point inside one of the tips is inside under both rules.
  EXPECT_FLOAT_EQ(nonzero.pixel(32, 10).a, 1.f);
  EXPECT_FLOAT_EQ(evenodd.pixel(32, 10).a, 1.f);
}

TEST(Coverage, AStraightEdgeThroughPixelCentresHalfCoversThem) {
  Canvas c(20, 4);
  c.fill(Shape::rounded_rect({5.25f, 2.f}, {5.25f, 10.f}, 0.f), kWhite);  // right edge at x = 10.5
  for (int y = 0; y < 4; ++y) {
    EXPECT_FLOAT_EQ(c.pixel(9, y).a, 1.f);
    EXPECT_NEAR(c.pixel(10, y).a, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(c.pixel(11, y).a, 0.f);
  }
}

TEST(Coverage, ACircleIsSolidInsideClearOutsideAndSoftOnlyAtItsRim) {
  Canvas c(40, 40);
  c.fill(Shape::circle({20.f, 20.f}, 12.f), kWhite);
  int partial = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - 20.f, static_cast<float>(y) + 0.5f - 20.f);
      const float a = c.pixel(x, y).a;
      if (d < 11.f) {
        EXPECT_FLOAT_EQ(a, 1.f) << x << "," << y;
      }
      if (d > 13.f) {
        EXPECT_FLOAT_EQ(a, 0.f) << x << "," << y;
      }
      if (a > 0.f && a < 1.f) {
        ++partial;
        EXPECT_NEAR(d, 12.f, 1.f);
      }
    }
  }
  EXPECT_GT(partial, 40);  // the rim is anti-aliased all the way round
}

TEST(Stroke, ABandAroundACircleHasTheAreaOfItsAnnulus) {
  Canvas c(64, 64);
  c.stroke(Shape::circle({32.f, 32.f}, 15.f), 4.f, kWhite);
  EXPECT_NEAR(alpha_sum(c), kPi * (17.f * 17.f - 13.f * 13.f), 4.f);
  EXPECT_FLOAT_EQ(c.pixel(32, 32).a, 0.f);
}

TEST(Stroke, APolylineIsAChainOfCapsules) {
  const std::vector<vec2> pts{{10, 10}, {50, 10}, {50, 50}};
  Canvas line(64, 64);
  line.fill(Shape::polyline(pts, 2.f), kWhite);
  // Two 40-long segments 4 wide, round ends, a shared round joint: 2 × 160 + π·4 − overlap.
  const float expected = 2.f * 160.f + kPi * 4.f - (4.f - kPi);  // inner corner square counted twice
  EXPECT_NEAR(alpha_sum(line), expected, 6.f);
  EXPECT_FLOAT_EQ(line.pixel(30, 10).a, 1.f);
  EXPECT_FLOAT_EQ(line.pixel(30, 30).a, 0.f);
}

// ---- Paints ----

TEST(Gradient, LinearEndsAtItsStopColoursAndMixesBetween) {
  Canvas c(101, 1);
  const Color red{1.f, 0.f, 0.f, 1.f}, blue{0.f, 0.f, 1.f, 1.f};
  c.fill(Shape::rounded_rect({50.5f, 0.5f}, {60.f, 5.f}, 0.f),
         Paint::linear({0.5f, 0.f}, {100.5f, 0.f}, {{0.f, red}, {1.f, blue}}));
  EXPECT_NEAR(c.pixel(0, 0).r, 1.f, 1e-5f);
  EXPECT_NEAR(c.pixel(0, 0).b, 0.f, 1e-5f);
  EXPECT_NEAR(c.pixel(100, 0).r, 0.f, 1e-5f);
  EXPECT_NEAR(c.pixel(100, 0).b, 1.f, 1e-5f);
  EXPECT_NEAR(c.pixel(50, 0).r, 0.5f, 1e-5f);
  EXPECT_NEAR(c.pixel(25, 0).b, 0.25f, 1e-5f);
}

TEST(Gradient, MiddleStopsAndTransparentEndsInterpolatePremultiplied) {
  const Paint p = Paint::linear(
      {0.f, 0.f}, {10.f, 0.f},
      {{0.f, Color{1.f, 0.f, 0.f, 1.f}}, {0.5f, Color{0.f, 1.f, 0.f, 1.f}}, {1.f, Color{0.f, 1.f, 0.f, 0.f}}});
  EXPECT_NEAR(p.at({5.f, 0.f}).g, 1.f, 1e-5f);
  EXPECT_NEAR(p.at({2.5f, 0.f}).r, 0.5f, 1e-5f);
  const Color fading = p.at({7.5f, 0.f});
  EXPECT_NEAR(fading.a, 0.5f, 1e-5f);
  EXPECT_NEAR(fading.g, 0.5f, 1e-5f);            // premultiplied: colour fades with alpha, no dark fringe
  EXPECT_NEAR(p.at({-3.f, 0.f}).r, 1.f, 1e-5f);  // beyond the ends the end colours continue
  EXPECT_NEAR(p.at({30.f, 0.f}).a, 0.f, 1e-5f);
}

TEST(Gradient, RadialRunsFromTheCentreToTheRadius) {
  const Paint p = Paint::radial({10.f, 10.f}, {8.f, 4.f}, {{0.f, kWhite}, {1.f, Color{0.f, 0.f, 0.f, 1.f}}});
  EXPECT_NEAR(p.at({10.f, 10.f}).r, 1.f, 1e-5f);
  EXPECT_NEAR(p.at({18.f, 10.f}).r, 0.f, 1e-5f);
  EXPECT_NEAR(p.at({10.f, 14.f}).r, 0.f, 1e-5f);  // elliptical: the short radius reaches the end too
  EXPECT_NEAR(p.at({14.f, 10.f}).r, 0.5f, 1e-5f);
}

// ---- Compositing ----

struct BlendCase {
  std::string name;
  Color under;
  Color over;
  Blend blend;
  Color expected;  // premultiplied result
};

class Compositing : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Compositing, MatchesThePremultipliedFormula) {
  const BlendCase& c = GetParam();
  Canvas canvas(1, 1);
  canvas.clear(c.under);
  canvas.fill(Shape::rounded_rect({0.5f, 0.5f}, {4.f, 4.f}, 0.f), c.over, c.blend);
  const Color got = canvas.pixel(0, 0);
  EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << c.name;
  EXPECT_NEAR(got.g, c.expected.g, 1e-5f) << c.name;
  EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << c.name;
  EXPECT_NEAR(got.a, c.expected.a, 1e-5f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Blends, Compositing,
    ::testing::Values(
        BlendCase{"half_red_over_blue", {0, 0, 1, 1}, {1, 0, 0, 0.5f}, Blend::Over, {0.5f, 0, 0.5f, 1}},
        BlendCase{"opaque_over_replaces", {0, 1, 0, 1}, {1, 0, 0, 1}, Blend::Over, {1, 0, 0, 1}},
        BlendCase{"half_over_clear", {0, 0, 0, 0}, {1, 1, 1, 0.5f}, Blend::Over, {0.5f, 0.5f, 0.5f, 0.5f}},
        BlendCase{"over_half_alpha", {0, 0, 1, 0.5f}, {1, 0, 0, 0.5f}, Blend::Over, {0.5f, 0, 0.25f, 0.75f}},
        BlendCase{"add_light", {0.2f, 0.2f, 0.2f, 1}, {1, 0.5f, 0, 0.5f}, Blend::Add, {0.7f, 0.45f, 0.2f, 1}},
        BlendCase{"add_on_clear", {0, 0, 0, 0}, {0, 1, 0, 0.25f}, Blend::Add, {0, 0.25f, 0, 0.25f}},
        BlendCase{"erase_half", {1, 1, 1, 1}, {0, 0, 0, 0.5f}, Blend::Erase, {0.5f, 0.5f, 0.5f, 0.5f}}),
    [](const auto& info) { return info.param.name; });

TEST(Compositing, OpacityScalesTheSourceAndPartialCoverageBlendsLikeAlpha) {
  Canvas c(20, 1);
  c.clear({0.f, 0.f, 1.f, 1.f});
  c.fill(Shape::rounded_rect({5.25f, 0.5f}, {5.25f, 4.f}, 0.f), Color{1.f, 0.f, 0.f, 1.f}, Blend::Over, 0.5f);
  EXPECT_NEAR(c.pixel(5, 0).r, 0.5f, 1e-5f);
  EXPECT_NEAR(c.pixel(10, 0).r, 0.25f, 1e-5f);  // half covered at half opacity
  EXPECT_NEAR(c.pixel(10, 0).b, 0.75f, 1e-5f);
}

TEST(Compositing, CanvasOntoCanvasAtAnOffset) {
  Canvas dst(8, 8), src(2, 2);
  src.clear({1.f, 0.f, 0.f, 1.f});
  dst.composite(src, Blend::Add, 0.5f, 3, 4);
  EXPECT_NEAR(dst.pixel(3, 4).r, 0.5f, 1e-6f);
  EXPECT_NEAR(dst.pixel(4, 5).r, 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(dst.pixel(2, 4).r, 0.f);
  EXPECT_FLOAT_EQ(dst.pixel(5, 4).r, 0.f);
}

TEST(Compositing, AStretchedLayerIsSampledBilinearly) {
  Canvas src(2, 1);
  src.fill(Shape::rounded_rect({0.5f, 0.5f}, {0.5f, 0.5f}, 0.f), Color{1.f, 0.f, 0.f, 1.f});  // left red, right clear
  Canvas dst(8, 2);
  dst.composite_stretched(src, Blend::Add);
  EXPECT_NEAR(dst.pixel(0, 0).r, 1.f, 1e-5f);  // edges clamp
  EXPECT_NEAR(dst.pixel(1, 1).r, 1.f, 1e-5f);
  EXPECT_NEAR(dst.pixel(3, 0).r, 0.625f, 1e-5f);
  EXPECT_NEAR(dst.pixel(4, 0).r, 0.375f, 1e-5f);
  EXPECT_NEAR(dst.pixel(7, 0).r, 0.f, 1e-5f);

  Canvas tiled(8, 2);
  tiled.set_wrap(true, false);
  tiled.composite_stretched(src, Blend::Add);
  EXPECT_NEAR(tiled.pixel(7, 0).r, 0.375f, 1e-5f);  // wraps round to the red column
  EXPECT_NEAR(tiled.pixel(0, 0).r, 0.625f, 1e-5f);
}

TEST(ToImage, StraightAlphaBytesAndLightOnClearBecomesVisible) {
  Canvas c(3, 1);
  c.fill(Shape::rounded_rect({0.5f, 0.5f}, {0.5f, 0.5f}, 0.f), Color{1.f, 0.5f, 0.f, 0.5f});
  c.fill(Shape::rounded_rect({1.5f, 0.5f}, {0.5f, 0.5f}, 0.f), Color{0.f, 0.f, 1.f, 0.2f}, Blend::Add);
  c.fill(Shape::rounded_rect({1.5f, 0.5f}, {0.5f, 0.5f}, 0.f), Color{0.f, 0.f, 1.f, 0.6f}, Blend::Add);
  const Image img = c.to_image();
  ASSERT_EQ(img.width, 3);
  ASSERT_EQ(img.rgba.size(), 12u);
  EXPECT_EQ(img.at(0, 0)[0], 255);
  EXPECT_EQ(img.at(0, 0)[1], 128);
  EXPECT_EQ(img.at(0, 0)[3], 128);
  EXPECT_EQ(img.at(1, 0)[2], 255);
  EXPECT_EQ(img.at(1, 0)[3], 204);  // 0.2 + 0.6 of blue light
  EXPECT_EQ(img.at(2, 0)[3], 0);

  // Added light saturates: two 60 % whites make an opaque white, not an overflow.
  Canvas hot(1, 1);
  hot.fill(Shape::circle({0.5f, 0.5f}, 3.f), Color{1.f, 1.f, 1.f, 0.6f}, Blend::Add);
  hot.fill(Shape::circle({0.5f, 0.5f}, 3.f), Color{1.f, 1.f, 1.f, 0.6f}, Blend::Add);
  const Image h = hot.to_image();
  EXPECT_EQ(h.at(0, 0)[0], 255);
  EXPECT_EQ(h.at(0, 0)[3], 255);
}

// ---- Glow and blur ----

TEST(Glow, FullInsideFallingOffOutsideAndGoneFarAway) {
  Canvas c(80, 20);
  c.glow(Shape::circle({10.f, 10.f}, 4.f), 3.f, kWhite);
  EXPECT_NEAR(c.pixel(10, 10).a, 1.f, 1e-5f);
  float last = 2.f;
  for (int x = 15; x < 30; ++x) {
    const float a = c.pixel(x, 9).a;
    EXPECT_LT(a, last) << x;
    last = a;
  }
  EXPECT_FLOAT_EQ(c.pixel(40, 10).a, 0.f);
  EXPECT_GT(c.pixel(17, 9).a, 0.1f);
}

TEST(Blur, KeepsTheTotalLightSpreadsItAndIsSymmetric) {
  Canvas c(64, 64);
  c.fill(Shape::rounded_rect({32.f, 32.f}, {2.f, 2.f}, 0.f), kWhite);
  const float before = alpha_sum(c);
  c.blur(4.f);
  EXPECT_NEAR(alpha_sum(c), before, before * 1e-3f);
  EXPECT_LT(c.pixel(32, 32).a, 0.5f);
  EXPECT_GT(c.pixel(40, 32).a, 0.f);
  EXPECT_NEAR(c.pixel(25, 32).a, c.pixel(38, 32).a, 1e-5f);
  EXPECT_NEAR(c.pixel(31, 25).a, c.pixel(32, 38).a, 1e-5f);
  // The spread is close to the asked deviation: the horizontal variance of the profile.
  double m2 = 0.0, mass = 0.0;
  for (int x = 0; x < 64; ++x) {
    const double a = c.pixel(x, 32).a, dx = x + 0.5 - 32.0;
    m2 += a * dx * dx;
    mass += a;
  }
  const double own = (4.0 * 4.0 - 1.0) / 12.0;  // the 4-pixel square's own variance
  EXPECT_NEAR(std::sqrt(m2 / mass - own), 4.0, 0.3);
}

TEST(Blur, FractionalRadiiGrowSmoothly) {
  float last = 2.f;
  for (float sigma : {0.3f, 0.6f, 1.f, 1.4f, 2.f}) {
    Canvas c(21, 1);
    c.fill(Shape::rounded_rect({10.5f, 0.5f}, {0.5f, 0.5f}, 0.f), kWhite);
    c.blur(sigma);
    EXPECT_LT(c.pixel(10, 0).a, last) << sigma;
    last = c.pixel(10, 0).a;
  }
}

// ---- Wrapping, for tiles ----

TEST(Wrap, DrawingAcrossAnEdgeComesBackAtTheOtherSide) {
  Canvas c(32, 32);
  c.set_wrap(false, true);
  c.fill(Shape::circle({16.f, 1.f}, 5.f), kWhite);
  EXPECT_FLOAT_EQ(c.pixel(16, 0).a, 1.f);
  EXPECT_FLOAT_EQ(c.pixel(16, 31).a, 1.f);  // the part above the top edge
  EXPECT_FLOAT_EQ(c.pixel(16, 20).a, 0.f);
  EXPECT_NEAR(alpha_sum(c), kPi * 25.f, 1.f);  // nothing lost over the edge

  Canvas plain(32, 32);
  plain.fill(Shape::circle({16.f, 1.f}, 5.f), kWhite);
  EXPECT_FLOAT_EQ(plain.pixel(16, 31).a, 0.f);
}

TEST(Wrap, BlurWrapsSoTopAndBottomRowsJoin) {
  Canvas c(16, 32);
  c.set_wrap(false, true);
  c.fill(Shape::rounded_rect({8.f, 1.f}, {8.f, 1.f}, 0.f), kWhite);  // the top two rows
  c.blur(3.f);
  EXPECT_GT(c.pixel(8, 31).a, 0.1f);
  EXPECT_NEAR(c.pixel(8, 31).a, c.pixel(8, 2).a, 1e-4f);  // symmetric about the seam
}

// ---- Headless ----

TEST(Headless, ACanvasWithoutPixelsKeepsItsSizeAndIgnoresDrawing) {
  Canvas c(40, 30, false);
  EXPECT_FALSE(c.has_pixels());
  c.clear(kWhite);
  c.fill(Shape::circle({20.f, 15.f}, 10.f), kWhite);
  c.glow(Shape::circle({20.f, 15.f}, 10.f), 3.f, kWhite);
  c.blur(2.f);
  const Image img = c.to_image();
  EXPECT_EQ(img.width, 40);
  EXPECT_EQ(img.height, 30);
  EXPECT_FALSE(img.has_pixels());
}

// ---- Noise ----

TEST(Noise, RepeatsWithItsPeriodAndStaysInRange) {
  for (int i = 0; i < 33; ++i) {  // x from -3 to 8.84, 0.37 apart
    const float x = -3.f + 0.37f * static_cast<float>(i);
    for (int j = 0; j < 20; ++j) {  // y from -2 to 5.79, 0.41 apart
      const float y = -2.f + 0.41f * static_cast<float>(j);
      const float v = fractal_noise({x, y}, {4, 3}, 3, 7u);
      EXPECT_NEAR(v, fractal_noise({x + 4.f, y}, {4, 3}, 3, 7u), 1e-5f);
      EXPECT_NEAR(v, fractal_noise({x, y + 3.f}, {4, 3}, 3, 7u), 1e-5f);
      EXPECT_GE(v, 0.f);
      EXPECT_LE(v, 1.f);
    }
  }
  // Different seeds give different fields; the field is not constant.
  EXPECT_NE(value_noise({1.5f, 1.5f}, {4, 4}, 1u), value_noise({1.5f, 1.5f}, {4, 4}, 2u));
  EXPECT_NE(value_noise({1.5f, 1.5f}, {4, 4}, 1u), value_noise({2.5f, 1.5f}, {4, 4}, 1u));
}

}  // namespace
}  // namespace sd::raster
