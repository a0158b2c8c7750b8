// The window's redraw rule on small draw lists: which changes count as a new picture, how a calm
// drift is thinned, and the loop's rate with and without focus.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "platform/app/redraw.hpp"

namespace sd {
namespace {

constexpr float kFrame = 1.f / 60.f;
const RectI kView{0, 0, 540, 960};

std::shared_ptr<Texture> make_texture() {
  Image img;
  img.width = img.height = 4;
  img.rgba.assign(std::size_t{64}, 255);  // 4 x 4 pixels
  return Texture::make(img);
}

// Three quads of one texture and one plain quad, the first at `x` across.
struct Picture {
  std::shared_ptr<Texture> texture = make_texture();
  std::shared_ptr<Texture> other = make_texture();

  void build(DrawList& out, float x = 10.f) const {
    out.reset(kView.w, kView.h);
    DrawState textured;
    textured.texture = &texture;
    const Vec2 uv[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    for (int i = 0; i < 3; ++i) {
      const float left = x + 50.f * static_cast<float>(i);
      const Vec2 pos[4] = {{left, 20.f}, {left + 40.f, 20.f}, {left + 40.f, 60.f}, {left, 60.f}};
      out.quad(textured, pos, uv, Color8{});
    }
    const Vec2 pos[4] = {{0.f, 100.f}, {540.f, 100.f}, {540.f, 140.f}, {0.f, 140.f}};
    out.quad(DrawState{}, pos, uv, Color8{10, 20, 30, 255});
  }
};

TEST(RedrawRuleTest, WhatCountsAsANewPicture) {
  struct Case {
    const char* what;
    std::function<void(DrawList&, Picture&, RectI&)> change;
    bool visible;
    bool reshaped;
  };
  const Case cases[] = {
      {"the same list", [](DrawList&, Picture&, RectI&) {}, false, false},
      {"a vertex a third of a pixel off", [](DrawList& l, Picture&, RectI&) { l.vertices[1].position.x += 0.3f; },
       false, false},
      {"a vertex half a pixel off", [](DrawList& l, Picture&, RectI&) { l.vertices[5].position.y -= 0.5f; }, true,
       false},
      {"a vertex that is not a number",
       [](DrawList& l, Picture&, RectI&) { l.vertices[2].position.x = std::numeric_limits<float>::quiet_NaN(); }, true,
       false},
      {"one colour byte", [](DrawList& l, Picture&, RectI&) { l.vertices[12].color.a = 254; }, true, false},
      {"texture coordinates", [](DrawList& l, Picture&, RectI&) { l.vertices[3].uv.y += 0.01f; }, true, false},
      {"an index", [](DrawList& l, Picture&, RectI&) { std::swap(l.indices[0], l.indices[1]); }, true, true},
      {"a quad more",
       [](DrawList& l, Picture&, RectI&) {
         const Vec2 pos[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
         l.quad(DrawState{}, pos, pos, Color8{});
       },
       true, true},
      {"the texture's pixels replaced", [](DrawList&, Picture& p, RectI&) { p.texture->replace(p.texture->image()); },
       true, true},
      {"another texture", [](DrawList& l, Picture& p, RectI&) { l.batches[0].texture = p.other; }, true, true},
      {"another blend", [](DrawList& l, Picture&, RectI&) { l.batches[0].blend = BlendMode::Additive; }, true, true},
      {"a clip",
       [](DrawList& l, Picture&, RectI&) {
         l.batches[1].clipped = true;
         l.batches[1].clip = {0, 0, 10, 10};
       },
       true, true},
      {"the background", [](DrawList& l, Picture&, RectI&) { l.background = Color::hex(0x102030); }, true, true},
      {"the view's place in the window", [](DrawList&, Picture&, RectI& v) { v.x += 1; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture p;
    RedrawRule rule;
    DrawList list;
    p.build(list);
    rule.shown(list, kView);
    p.build(list);
    RectI view = kView;
    c.change(list, p, view);
    const FrameChange change = rule.compare(list, view);
    EXPECT_EQ(change.visible, c.visible);
    EXPECT_EQ(change.reshaped, c.reshaped);
  }
}

TEST(RedrawRuleTest, NothingShownOrAPictureLostIsDrawn) {
  Picture p;
  RedrawRule rule;
  DrawList list;
  p.build(list);
  EXPECT_TRUE(rule.wants(list, kView, kFrame, false)) << "the first frame";
  rule.shown(list, kView);
  p.build(list);
  EXPECT_FALSE(rule.wants(list, kView, kFrame, false));
  rule.forget();
  EXPECT_TRUE(rule.wants(list, kView, kFrame, false)) << "after the window lost its picture";
}

TEST(RedrawRuleTest, SmallMovesAddUpAgainstThePictureShown) {
  Picture p;
  RedrawRule rule;
  DrawList list;
  p.build(list);
  rule.shown(list, kView);
  // A fifth of a pixel a frame: the third frame is 0.6 pixels from what is shown.
  int drawn_at = 0;
  for (int frame = 1; frame <= 3 && drawn_at == 0; ++frame) {
    p.build(list, 10.f + 0.2f * static_cast<float>(frame));
    if (rule.wants(list, kView, kFrame, true)) drawn_at = frame;
  }
  EXPECT_EQ(drawn_at, 3);
  EXPECT_NEAR(rule.compare(list, kView).largest_move, 0.6f, 1e-4f);
}

// Which of 12 frames at 60 Hz are drawn for a picture that moves `speed` pixels a second.
std::string drawn_frames(float speed, bool touched, int frames_untouched_before) {
  Picture p;
  RedrawRule rule;
  DrawList list;
  float x = 10.f;
  p.build(list, x);
  rule.shown(list, kView);
  // A touch, then untouched for a while, the picture standing still meanwhile.
  p.build(list, x);
  rule.wants(list, kView, kFrame, true);
  for (int i = 0; i < frames_untouched_before; ++i) {
    p.build(list, x);
    rule.wants(list, kView, kFrame, false);
  }
  std::string drawn;
  for (int frame = 0; frame < 12; ++frame) {
    x += speed * kFrame;
    p.build(list, x);
    const bool yes = rule.wants(list, kView, kFrame, touched);
    if (yes) rule.shown(list, kView);
    drawn += yes ? 'x' : '.';
  }
  return drawn;
}

TEST(RedrawRuleTest, ACalmDriftIsDrawnAtTheCalmRateAndEverythingElseAtOnce) {
  struct Case {
    const char* what;
    float speed;
    bool touched;
    int untouched_before;  // frames
    const char* drawn;
  };
  const Case cases[] = {
      {"a drift just after a touch", 40.f, false, 30, "xxxxxxxxxxxx"},
      {"a drift while touched", 40.f, true, 120, "xxxxxxxxxxxx"},
      {"a drift untouched (its start drawn at once)", 40.f, false, 120, "x.x.x.x.x.x."},
      {"fast motion untouched", 200.f, false, 120, "xxxxxxxxxxxx"},
      {"a crawl untouched: drawn once it is half a pixel on", 4.8f, false, 120, "......x....."},
      {"nothing moving", 0.f, false, 120, "............"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(drawn_frames(c.speed, c.touched, c.untouched_before), c.drawn);
  }
}

TEST(RedrawRuleTest, TheLoopRateWithAndWithoutFocus) {
  struct Case {
    int target;
    bool focused, hidden, paused;
    int rate;
  };
  const Case cases[] = {
      {60, true, false, false, 60},
      {30, true, false, false, 30},
      {0, true, false, false, 0},
      {60, true, false, true, 60},  // paused with focus: the pause screen answers at once
      {60, false, false, false, kUnfocusedRate},
      {5, false, false, false, 5},
      {0, false, false, false, kUnfocusedRate},
      {60, false, false, true, kIdleRate},
      {60, false, true, false, kIdleRate},
      {60, true, true, false, kIdleRate},
      {2, false, true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + (c.focused ? " focused" : " unfocused") + (c.hidden ? " hidden" : "") +
                 (c.paused ? " paused" : ""));
    EXPECT_EQ(loop_frame_rate(c.target, c.focused, c.hidden, c.paused), c.rate);
  }
}

}  // namespace
}  // namespace sd
