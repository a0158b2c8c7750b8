#include "content/ui_demo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "content/looks.hpp"
#include "content/sfx/sfx.hpp"
#include "platform/app/app.hpp"
#include "platform/audio/audio.hpp"
#include "platform/audio/pcm_clip.hpp"
#include "platform/input/input.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"

namespace sd::content {
namespace {

using namespace ui_demo;

// --- Interface shapes -------------------------------------------------------------------------
// The panels and button faces of this scene are plain rounded shapes in one colour, so that the
// window test knows exactly what colour they show. The rest is the generated art.

struct Canvas8 {
  Image img;
  bool pixels;
  Canvas8(int w, int h, bool with_pixels) : pixels(with_pixels) {
    img.width = w;
    img.height = h;
    if (pixels) img.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  }
  // Paints colour c with coverage a over what is there (straight alpha "over").
  void blend(int x, int y, Color c, float a) {
    if (!pixels || a <= 0.f || x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    std::uint8_t* p = img.at(x, y);
    const float sa = std::clamp(a * c.a, 0.f, 1.f);
    const float da = static_cast<float>(p[3]) / 255.f;
    const float oa = sa + da * (1.f - sa);
    if (oa <= 0.f) return;
    auto ch = [&](int i, float s) {
      const float d = static_cast<float>(p[i]) / 255.f;
      return std::clamp((s * sa + d * da * (1.f - sa)) / oa, 0.f, 1.f);
    };
    const float r = ch(0, c.r), g = ch(1, c.g), b = ch(2, c.b);
    // To the nearest byte: all four are in 0..1.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.f)); };
    p[0] = byte(r);
    p[1] = byte(g);
    p[2] = byte(b);
    p[3] = byte(oa);
  }
  // Runs `shade(x, y)` -> (colour, coverage) over every pixel centre.
  template <class F>
  void paint(F shade) {
    if (!pixels) return;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        float a = 0.f;
        const Color c = shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, a);
        blend(x, y, c, a);
      }
  }
};

// The edge is one pixel wide: a distance of -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
float coverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }  // d: signed distance in pixels
// Signed distance to a box with half sizes `hw` and `hh` and corner radius `r`, negative inside.
// With half size 31 and radius 22, the centre gives qx = qy = -9 and so -9 - 22 = -31, while a
// point 31 to the right gives 22 - 22 = 0, on the edge.
float rounded_box(float px, float py, float cx, float cy, float hw, float hh, float r) {
  const float qx = std::abs(px - cx) - hw + r, qy = std::abs(py - cy) - hh + r;
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// A world with no launch options counts as one that draws, so pictures are left out only when the
// options say so.
bool want_pixels(World& w) {
  const LaunchOptions* o = w.find_service<LaunchOptions>();
  return !o || o->options.draws_pictures();
}

// A rounded panel with a border, for nine-slice use: `radius` pixels of corner.
Image panel(int size, int radius, Color fill, Color border, float border_px, bool pixels) {
  Canvas8 c(size, size, pixels);
  const float h = static_cast<float>(size) * 0.5f;
  c.paint([&](float x, float y, float& a) {
    const float d = rounded_box(x, y, h, h, h - 1.f, h - 1.f, static_cast<float>(radius));
    a = coverage(d);
    return d > -border_px ? border : fill;
  });
  return c.img;
}

// --- Behaviour of the demo ---------------------------------------------------------------------

class ScrollOffset : public ComponentOf<ScrollOffset> {
public:
  float speed = 0.04f;
  void update() override {
    if (auto* r = entity().get<QuadRenderer>())
      r->material().texture_offset = {0.f, static_cast<float>(world().time().time) * speed};
  }
};

class Spin : public ComponentOf<Spin> {
public:
  // At -4 a full turn takes 90 seconds; the sign sets the direction.
  float degrees_per_second = 20.f;
  void update() override { transform().rotate({0.f, 0.f, degrees_per_second * world().time().delta_time}); }
};

class Bob : public ComponentOf<Bob> {
public:
  float phase = 0.f;
  Vec3 home{0.f};
  // The resting place is read once at the start, so the entity must be placed before then. Each
  // update offsets from it rather than from the last position, which keeps the swing from
  // wandering off.
  void start() override { home = transform().position(); }
  void update() override {
    const float t = static_cast<float>(world().time().time) + phase;
    transform().set_position(home + Vec3{0.25f * std::sin(t * 0.9f), 0.08f * std::sin(t * 2.1f), 0.f});
  }
};

// Flies along its local up axis and comes back in at the other end of the play area.
class Drift : public ComponentOf<Drift> {
public:
  // Added in world axes whatever the entity's rotation: the bullets are turned by 180 degrees and
  // still fall, because their y velocity is negative.
  Vec3 velocity{0.f, -1.f, 0.f};
  float bottom = -1.f, top = 3.6f;
  void update() override {
    Vec3 p = transform().position() + velocity * world().time().delta_time;
    // Both tests are strict, so a position just set to `top` is not sent back by the second one. A
    // bullet at 0.9 units per second crosses the 4.6 units in about 5 seconds.
    if (p.y < bottom) p.y = top;
    if (p.y > top) p.y = bottom;
    transform().set_position(p);
  }
};

// Keeps the beam between the ship's nose and the enemy above it.
class Beam : public ComponentOf<Beam> {
public:
  Ref<Entity> from, to;
  void update() override {
    auto* line = entity().get<LineRenderer>();
    if (!line || !from || !to) return;
    const float t = static_cast<float>(world().time().time);
    line->set_position(0, from->transform().position() + Vec3{0.f, 0.45f, 0.f});
    line->set_position(1, to->transform().position() + Vec3{0.f, -0.3f, 0.f});
    line->material().texture_offset = {0.f, -t * 2.f};  // the beam's light runs upward
  }
};

// The back key opens and closes the popup; while it is open the game time stands still.
class DemoControls : public ComponentOf<DemoControls> {
public:
  Ref<Entity> popup;
  DemoControls() {
    operation<&DemoControls::TogglePause>("TogglePause");
    operation<&DemoControls::Quit>("Quit");
  }
  void TogglePause() {
    if (auto* click = entity().get<AudioSource>()) click->play();
    if (!popup) return;
    const bool show = !popup->active();
    popup->set_active(show);
    world().time().time_scale = show ? 0.f : 1.f;
  }
  void Quit() { world().request_quit(); }
  void update() override {
    if (const Input* in = world().find_service<Input>(); in && in->back_down()) TogglePause();
  }
};

// --- Building ----------------------------------------------------------------------------------

struct Art {
  ArtLibrary* pieces;
  std::shared_ptr<Sprite> panel, button;  // 1 pixel per canvas unit
  Art(World& w, bool px) : pieces(&w.service<ArtLibrary>()) {
    panel = Sprite::from_image(
        content::panel(64, 22, Color::hex(0x0b1230, 0.86f), Color::hex(0x2fd6ff, 0.9f), 2.5f, px), 1.f);
    panel->border = glm::vec4{24.f};
    button = Sprite::from_image(content::panel(64, 26, Color::white(), Color::hex(0xffffff), 0.f, px), 1.f);
    button->border = glm::vec4{28.f};
  }
  std::shared_ptr<const Sprite> operator[](std::string_view name) const { return pieces->sprite(name); }
  std::shared_ptr<Texture> tiling(std::string_view name) const { return pieces->repeating_texture(name); }
};

Entity& sprite(World& w, const std::string& name, std::shared_ptr<const Sprite> s, Vec3 at, int order) {
  Entity& e = w.create(name);
  e.transform().set_position(at);
  auto& r = e.add<SpriteRenderer>();
  r.sprite = std::move(s);
  r.draw_order = order;
  return e;
}

ui::Text& label(World& w, Entity& parent, const std::string& text, float size, Color color, ui::Align align,
                bool bold = false) {
  Entity& e = ui::create_element(w, "Label", parent);
  e.get<ui::LayoutBox>()->stretch();
  auto& t = e.add<ui::Text>();
  t.text = text;
  t.font_size = size;
  t.color = color;
  t.alignment = align;
  t.bold = bold;
  t.catches_pointer = false;
  return t;
}

Entity& button(World& w, Entity& parent, const Art& art, const std::string& name, const std::string& text, Vec2 centre,
               Color color) {
  Entity& e = ui::create_element(w, name, parent);
  e.get<ui::LayoutBox>()->place({0.f, 0.f}, centre, {kButtonW, kButtonH});
  auto& img = e.add<ui::Image>();
  img.sprite = art.button;
  img.fit = ui::ImageFit::NineSlice;
  img.color = color;
  e.add<ui::Button>();
  auto& t = label(w, e, text, 34.f, Color::white(), ui::Align::Centre, true);
  t.shadow = true;
  return e;
}

void build_world(World& w, const Art& art) {
  Entity& cam = w.create("Main Camera");
  cam.add<Camera>();

  Entity& bg = w.create("Background");
  auto& quad = bg.add<QuadRenderer>();
  quad.size = {5.625f, 10.f};
  quad.set_material(Material::make(art.tiling("background_0")));
  quad.draw_order = -100;
  bg.add<ScrollOffset>();

  Entity& wisp = sprite(w, "Nebula", art["nebula_wisp_0"], {1.4f, 1.2f, 0.f}, -60);
  wisp.transform().set_local_scale({1.6f, 1.6f, 1.f});
  Entity& planet = sprite(w, "Planet", art["planet"], {1.9f, 0.45f, 0.f}, -50);
  planet.transform().set_local_scale({0.55f, 0.55f, 1.f});
  planet.add<Spin>().degrees_per_second = -4.f;
  Entity& rock = sprite(w, "Asteroid", art["asteroid_1"], {2.2f, 3.4f, 0.f}, -40);
  rock.add<Spin>().degrees_per_second = 25.f;

  Entity& enemy = sprite(w, "Enemy", art[kCentreEnemy], {kEnemyX, kEnemyY, 0.f}, 10);
  const float xs[] = {-2.1f, -1.05f, 1.05f, 2.1f};
  const char* looks[] = {"enemy_03", "enemy_01", "enemy_02", "enemy_07"};
  for (int i = 0; i < 4; ++i) {
    Entity& e = sprite(w, "Enemy" + std::to_string(i), art[looks[i]],
                       {xs[i], kEnemyY - 0.55f + 0.3f * static_cast<float>(i % 2), 0.f}, 10);
    e.add<Bob>().phase = static_cast<float>(i) * 1.3f;
  }

  Entity& ship_e = sprite(w, "Ship", art["ship"], {0.f, -0.15f, 0.f}, 20);
  auto ctrl = std::make_shared<AnimatorController>();
  AnimationState idle;
  idle.name = "player";
  if (auto a = art["ship"], b = art["ship_alt"]; a && b) idle.frames = {a, b};
  idle.frame_rate = 10.f;
  AnimationState hit;
  hit.name = "player1";
  hit.tint = {{0.f, Color::white()}, {0.12f, Color{1.f, 1.f, 1.f, 0.35f}}, {0.24f, Color::white()}};
  ctrl->states = {idle, hit};
  ship_e.add<Animator>().controller = ctrl;

  // Enemy bullets falling, some turned about their long axis: turned ones look narrower.
  const char* bullets[] = {"bullet_red_needle", "bullet_violet_small", "bullet_amber_needle", "bullet_magenta_small"};
  for (int i = 0; i < 14; ++i) {
    const float x = -2.4f + 0.37f * static_cast<float>(i);
    // Start heights come from the seeded random source, so each seed shows its own pattern.
    Entity& b =
        sprite(w, "Bullet" + std::to_string(i), art[bullets[i % 4]], {x, w.random().range(-0.9f, 3.5f), 0.f}, 30);
    b.transform().set_rotation(euler({0.f, static_cast<float>(i % 3) * 35.f, 180.f}));
    b.add<Drift>().velocity = {0.f, -0.9f, 0.f};
  }
  // The ship's shots going up.
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;  // whole rows of two shots, one on each side (i % 2)
    Entity& b = sprite(w, "Shot" + std::to_string(i), art["shot_0_1"],
                       {(i % 2 ? 0.5f : -0.5f), 0.6f + 0.6f * static_cast<float>(row), 0.f}, 25);
    b.add<Drift>().velocity = {0.f, 2.4f, 0.f};
  }

  Entity& laser = w.create("Laser");
  auto& line = laser.add<LineRenderer>();
  line.set_width(0.42f);
  line.texture_mode = StripTexture::Tile;
  line.texture_axis = StripAxis::AlongY;
  line.set_material(Material::make(art.tiling("laser_beam_1"), BlendMode::Additive));
  line.draw_order = 15;
  auto& beam_c = laser.add<Beam>();
  beam_c.from = &ship_e;
  beam_c.to = &enemy;
  Entity& hit_fx = sprite(w, "LaserHit", art["laser_hit_1"], {kEnemyX, kEnemyY - 0.35f, 0.f}, 16);
  hit_fx.add<Spin>().degrees_per_second = 180.f;
}

void build_interface(World& w, const Art& art) {
  Entity& root = w.create("Canvas");
  root.add<ui::Canvas>();

  // The heads-up band: title, health.
  Entity& hud = ui::create_element(w, "Hud", root);
  hud.get<ui::LayoutBox>()->place({0.5f, 1.f}, {0.f, 20.f}, {740.f, 250.f}, {0.5f, 1.f});
  auto& himg = hud.add<ui::Image>();
  himg.sprite = art.panel;
  himg.fit = ui::ImageFit::NineSlice;
  himg.catches_pointer = false;

  Entity& title = ui::create_element(w, "Title", root);
  title.get<ui::LayoutBox>()->place({0.5f, 1.f}, {0.f, -70.f}, {700.f, 90.f});
  auto& tt = label(w, title, "STARDRIFT", 64.f, Color::hex(0x8ff3ff), ui::Align::Centre, true);
  tt.shadow = true;
  tt.shadow_color = Color::hex(0x2a0f5c, 0.9f);
  tt.shadow_offset = {0.f, -5.f};

  Entity& score = ui::create_element(w, "Score", root);
  score.get<ui::LayoutBox>()->place({0.f, 1.f}, {40.f, -150.f}, {100.f, 40.f}, {0.f, 0.5f});
  label(w, score, "HP", 28.f, Color::hex(0xa9b6e8), ui::Align::Left, true);

  // The health bar: a track, the filled part, a frame.
  Entity& bar = ui::create_element(w, "HealthBar", root);
  bar.get<ui::LayoutBox>()->place({0.f, 0.f}, {kBarX, kBarY}, {kBarW, kBarH}, {0.f, 0.f});
  auto& track = bar.add<ui::Image>();
  track.color = kBarTrackColor;
  Entity& fill = ui::create_element(w, "Fill", bar);
  fill.get<ui::LayoutBox>()->stretch();
  auto& fi = fill.add<ui::Image>();
  fi.fit = ui::ImageFit::Fill;
  fi.color = kBarFillColor;
  fi.set_fill_amount(kBarFill);
  Entity& value = ui::create_element(w, "Value", root);
  value.get<ui::LayoutBox>()->place({0.f, 0.f}, {kBarX + kBarW + 20.f, kBarY + kBarH * 0.5f}, {140.f, 40.f},
                                    {0.f, 0.5f});
  label(w, value, "70 / 100", 26.f, Color::hex(0xd9e4ff), ui::Align::Left);

  // The level drawer: a panel with a header, a scroll view and two buttons.
  Entity& drawer = ui::create_element(w, "Drawer", root);
  drawer.get<ui::LayoutBox>()->place({0.f, 0.f}, {20.f, 20.f}, {680.f, 510.f}, {0.f, 0.f});
  auto& dimg = drawer.add<ui::Image>();
  dimg.sprite = art.panel;
  dimg.fit = ui::ImageFit::NineSlice;
  dimg.catches_pointer = false;

  Entity& header = ui::create_element(w, "Header", root);
  header.get<ui::LayoutBox>()->place({0.f, 0.f}, {kListX + 10.f, kListY + kListH + 36.f}, {400.f, 50.f}, {0.f, 0.5f});
  label(w, header, "SELECT LEVEL", 30.f, Color::hex(0x8ff3ff), ui::Align::Left, true);

  Entity& view = ui::create_element(w, "LevelList", root);
  view.get<ui::LayoutBox>()->place({0.f, 0.f}, {kListX, kListY}, {kListW, kListH}, {0.f, 0.f});
  auto& vimg = view.add<ui::Image>();
  vimg.color = Color::hex(0x050814, 0.55f);
  view.add<ui::ClipRect>();
  auto& scroll = view.add<ui::ScrollView>();

  const float row_h = 64.f;
  Entity& content = ui::create_element(w, "Content", view);
  auto& crt = *content.get<ui::LayoutBox>();
  crt.anchor_min = {0.f, 1.f};
  crt.anchor_max = {1.f, 1.f};
  crt.pivot = {0.5f, 1.f};
  crt.extra_size = {0.f, row_h * kListRows};
  scroll.content = &crt;
  for (int i = 0; i < kListRows; ++i) {
    Entity& row = ui::create_element(w, "Row" + std::to_string(i + 1), content);
    auto& rrt = *row.get<ui::LayoutBox>();
    rrt.anchor_min = {0.f, 1.f};
    rrt.anchor_max = {1.f, 1.f};
    rrt.pivot = {0.5f, 1.f};
    rrt.extra_size = {-16.f, row_h - 8.f};
    rrt.set_anchored_position({0.f, -4.f - row_h * static_cast<float>(i)});
    auto& ri = row.add<ui::Image>();
    ri.sprite = art.button;
    ri.fit = ui::ImageFit::NineSlice;
    ri.pixels_per_unit_multiplier = 2.f;
    const bool locked = i >= 7;
    ri.color = locked ? Color::hex(0x161c36) : (i % 5 == 4 ? Color::hex(0x3a1650) : Color::hex(0x13284a));
    auto& rb = row.add<ui::Button>();
    rb.interactable = !locked;
    rb.disabled_color = Color{0.8f, 0.8f, 0.85f, 0.9f};  // locked rows stay readable
    Entity& name = ui::create_element(w, "Name", row);
    name.get<ui::LayoutBox>()->stretch(24.f, 0.f, 200.f, 0.f);
    label(w, name, (i % 5 == 4 ? "Boss " : "Level ") + std::to_string(i + 1), 28.f,
          locked ? Color::hex(0x5d6690) : Color::hex(0xe6f0ff), ui::Align::Left, i % 5 == 4);
    for (int s = 0; s < 3; ++s) {
      Entity& st = ui::create_element(w, "Star", row);
      st.get<ui::LayoutBox>()->place({1.f, 0.5f}, {-130.f + 42.f * static_cast<float>(s), 0.f}, {34.f, 34.f});
      auto& si = st.add<ui::Image>();
      si.sprite = (!locked && s < 3 - (i % 3)) ? art["ui_star_on"] : art["ui_star_off"];
      si.catches_pointer = false;
    }
  }

  Entity& play = button(w, root, art, "Play", "PLAY", {kPlayX, kPlayY}, kPlayColor);
  Entity& shield = button(w, root, art, "Shield", "SHIELD 0", {kShieldX, kShieldY}, kShieldColor);
  shield.get<ui::Button>()->interactable = false;

  // The pause popup, hidden at the start.
  Entity& popup = ui::create_element(w, "PausePopup", root);
  popup.get<ui::LayoutBox>()->stretch();
  auto& dim = popup.add<ui::Image>();
  dim.color = Color::hex(0x02030a, 0.72f);  // takes every press outside the dialog too
  popup.add<ui::Popup>();
  Entity& dialog = ui::create_element(w, "Dialog", popup);
  dialog.get<ui::LayoutBox>()->place({0.5f, 0.5f}, {0.f, 40.f}, {520.f, 420.f});
  auto& dg = dialog.add<ui::Image>();
  dg.sprite = art.panel;
  dg.fit = ui::ImageFit::NineSlice;
  Entity& ptitle = ui::create_element(w, "Title", dialog);
  ptitle.get<ui::LayoutBox>()->place({0.5f, 1.f}, {0.f, -80.f}, {480.f, 80.f});
  label(w, ptitle, "PAUSED", 56.f, Color::hex(0x8ff3ff), ui::Align::Centre, true).shadow = true;
  Entity& resume = button(w, dialog, art, "Resume", "RESUME", {260.f, 190.f}, kPlayColor);
  Entity& quit = button(w, dialog, art, "Quit", "QUIT", {260.f, 90.f}, Color::hex(0x59607f));
  popup.set_active(false);

  auto& click = root.add<AudioSource>();
  click.clip = make_clip("button", content::synthesise_sound("button"), want_pixels(w));
  auto& controls = root.add<DemoControls>();
  controls.popup = &popup;
  play.get<ui::Button>()->on_click.add_call(controls, "TogglePause");
  resume.get<ui::Button>()->on_click.add_call(controls, "TogglePause");
  quit.get<ui::Button>()->on_click.add_call(controls, "Quit");
}

}  // namespace

void build_ui_demo(World& world) {
  const Art art(world, want_pixels(world));
  world.service<Graphics>().background = Color::hex(0x05060f);
  build_world(world, art);
  build_interface(world, art);
  world.service<RunReport>().add([](World& wd, JsonObject& o) {
    if (wd.scene_name() != kUiDemoScene) return;
    // A fingerprint of where everything is, so that two runs can be compared bit for bit.
    double sum = 0.0;
    for (Entity* e : wd.entities()) {
      if (!e || !e->active_in_tree()) continue;
      const Vec3 p = e->transform().position();
      sum += p.x * 1.0 + p.y * 3.0;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", sum);
    o.set("demo_checksum", std::string_view(buf));
  });
}

}  // namespace sd::content
