#include "content/looks.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "content/art/art_cache.hpp"
#include "content/sfx/sfx.hpp"
#include "platform/app/app.hpp"
#include "platform/audio/audio.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/render.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/synth/synth.hpp"
#include "platform/ui/ui.hpp"
#include "scenery/effects.hpp"
#include "scenery/scrolling_background.hpp"
#include "scenery/spinners.hpp"

namespace sd::content {

namespace {
// The level view in world units (the camera's orthographic size is 5, the aspect 9:16).
constexpr float kViewHeight = 10.f;
constexpr float kViewWidth = 5.625f;
}  // namespace

// --- The art library ---------------------------------------------------------------------------

void ArtLibrary::ensure(World& world) {
  if (built_) return;
  built_ = true;
  // Headless runs and tests keep only sizes: no pixels are drawn for them, unless the run saves
  // a picture.
  const LaunchOptions* launch = world.find_service<LaunchOptions>();
  pixels_ = launch && launch->options.draws_pictures();
  // A window run reads the art drawn by an earlier start from the user's cache folder (checked
  // whole first), and draws and keeps it when there is none; off-screen runs always draw.
  const bool cached = pixels_ && !launch->options.headless;
  const std::string folder = cached ? DataFolder::cache_default("stardrift") : std::string();
  if (cached)
    if (auto kept = art::load_art_cache(folder)) {
      pieces_ = std::move(*kept);
      return;
    }
  if (!pixels_) {
    pieces_ = art::build_art({false, 0});
    return;
  }
  // Drawn as asked for, the main menu's pieces first; the helpers are few, since each holds a
  // group's canvases (a background's are some 30 MB).
  art::LazyArtOptions lazy;
  lazy.helpers = 3;
  lazy.cache_folder = folder;
  lazy.first = {"title_logo",
                "background_0",
                "background_1",
                "background_2",
                "panel",
                "button_cyan_small",
                "button_magenta_small",
                "button_green_small",
                "button_amber_small",
                "button_red_small",
                "planet",
                "bar_frame",
                "icon_settings",
                "ship"};
  lazy_ = std::make_unique<art::LazyArt>(lazy);
}

art::ArtPiece* ArtLibrary::piece(std::string_view name) {
  if (lazy_) {
    const std::optional<std::size_t> at = lazy_->find(name);
    return at ? lazy_->drawn(*at) : nullptr;
  }
  return const_cast<art::ArtPiece*>(art::find_piece(pieces_, name));
}

bool ArtLibrary::has_piece(std::string_view name) const {
  return lazy_ ? lazy_->find(name).has_value() : art::find_piece(pieces_, name) != nullptr;
}

void ArtLibrary::adopt(std::vector<art::ArtPiece> pieces) {
  if (built_) return;
  built_ = true;
  pixels_ = true;
  pieces_ = std::move(pieces);
}

bool ArtLibrary::has_pixels() {
  ensure(sd::world());
  return pixels_;
}

void ArtLibrary::draw_everything() {
  ensure(sd::world());
  if (lazy_) lazy_->finish();
}

std::shared_ptr<const Sprite> ArtLibrary::sprite(std::string_view name) {
  ensure(sd::world());
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  art::ArtPiece* piece = this->piece(name);
  std::shared_ptr<const Sprite> s;
  if (piece) {
    // The sprite's texture takes the piece's pixels rather than a copy of them: the piece keeps
    // its size, and its pixels are found through the sprite from then on (`pixels_of`).
    Image pixels = std::move(piece->image);
    piece->image.width = pixels.width;
    piece->image.height = pixels.height;
    piece->image.rgba.clear();
    auto made = Sprite::from_image(std::move(pixels), piece->pixels_per_unit, piece->pivot);
    made->round = piece->round;
    s = std::move(made);
  } else {
    std::fprintf(stderr, "stardrift: warning: no art piece named \"%.*s\"\n", static_cast<int>(name.size()),
                 name.data());
  }
  sprites_.emplace(std::string(name), s);
  return s;
}

const Image* ArtLibrary::pixels_of(std::string_view name) {
  const art::ArtPiece* piece = this->piece(name);
  if (!piece) return nullptr;
  if (piece->image.has_pixels() || !pixels_) return &piece->image;
  // The pixels went to the piece's sprite.
  if (auto it = sprites_.find(name); it != sprites_.end() && it->second && it->second->texture)
    return &it->second->texture->image();
  return &piece->image;
}

std::vector<std::shared_ptr<const Sprite>> ArtLibrary::frames(std::string_view family) {
  ensure(sd::world());
  std::vector<std::shared_ptr<const Sprite>> out;
  for (int i = 0;; ++i) {
    const std::string name = art::frame_name(family, i);
    if (!has_piece(name)) break;
    out.push_back(sprite(name));
  }
  return out;
}

std::shared_ptr<Texture> ArtLibrary::repeating_texture(std::string_view name) {
  ensure(sd::world());
  if (auto it = repeating_.find(name); it != repeating_.end()) return it->second;
  const Image* pixels = pixels_of(name);
  std::shared_ptr<Texture> t = pixels ? Texture::make(*pixels, true) : nullptr;
  repeating_.emplace(std::string(name), t);
  return t;
}

std::shared_ptr<Texture> ArtLibrary::line_texture(std::string_view name) {
  ensure(sd::world());
  if (auto it = lines_.find(name); it != lines_.end()) return it->second;
  const Image* pixels = pixels_of(name);
  std::shared_ptr<Texture> t;
  if (pixels) {
    const Image& src = *pixels;
    constexpr int kAcross = 4;
    Image img;
    img.width = src.height;
    img.height = kAcross;
    if (src.has_pixels()) {
      img.rgba.resize(static_cast<std::size_t>(img.width) * kAcross * 4);
      for (int row = 0; row < src.height; ++row) {
        // Colour weighted by coverage, and the row's strongest coverage: the strip's core.
        float sum[3] = {0.f, 0.f, 0.f}, weight = 0.f, peak = 0.f;
        for (int x = 0; x < src.width; ++x) {
          const std::uint8_t* p = src.at(x, row);
          const float a = static_cast<float>(p[3]) / 255.f;
          for (int c = 0; c < 3; ++c) sum[c] += static_cast<float>(p[c]) * a;
          weight += a;
          peak = std::max(peak, a);
        }
        for (int y = 0; y < kAcross; ++y) {
          std::uint8_t* q = img.at(row, y);
          for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(weight > 0.f ? sum[c] / weight : 0.f);
          q[3] = static_cast<std::uint8_t>(peak * 255.f);
        }
      }
    }
    t = Texture::make(std::move(img), true);
  }
  lines_.emplace(std::string(name), t);
  return t;
}

// --- Looks -------------------------------------------------------------------------------------

void give_look(Entity& e, std::string_view art_name, int draw_order) {
  auto& r = e.add<SpriteRenderer>();
  r.sprite = e.world().service<ArtLibrary>().sprite(art_name);
  r.draw_order = draw_order;
}

namespace {
// Restarts its one-shot animation each time the entity is shown (pooled effects are shown often).
class ReplayOnShow : public ComponentOf<ReplayOnShow> {
public:
  void on_activate() override {
    if (Animator* a = entity().get<Animator>()) a->play("show");
  }
};
}  // namespace

void give_animation(Entity& e, std::string_view family, int draw_order, float seconds) {
  ArtLibrary& lib = e.world().service<ArtLibrary>();
  auto frames = lib.frames(family);
  auto& r = e.add<SpriteRenderer>();
  r.draw_order = draw_order;
  if (frames.empty()) return;
  r.sprite = frames.front();
  auto controller = std::make_shared<AnimatorController>();
  AnimationState show;
  show.name = "show";
  show.frames = frames;
  show.frame_rate = static_cast<float>(frames.size()) / std::max(seconds, 0.05f);
  show.loop = false;
  show.tint = {{0.f, Color::white()}, {seconds, Color::white().with_alpha(0.f)}};
  controller->states.push_back(std::move(show));
  e.add<Animator>().controller = std::move(controller);
  e.add<ReplayOnShow>();
}

Entity& effect_template(World& w, const char* name, std::string_view family, int draw_order, float seconds,
                        float scale) {
  Entity& e = w.create_template(name);
  give_animation(e, family, draw_order, seconds);
  e.transform().set_local_scale({scale, scale, 1.f});
  e.add<explosions_script>();
  return e;
}

// --- Scenery -----------------------------------------------------------------------------------

void build_scenery(World& w) {
  ArtLibrary& lib = w.service<ArtLibrary>();
  // The far background: one of three looks, scrolling slowly.
  Entity& bg = w.create("Background");
  bg.transform().set_position({0.f, 0.f, 5.f});
  auto& quad = bg.add<QuadRenderer>();
  quad.size = {5.625f, 10.f};
  quad.draw_order = -100;
  auto& scroll = bg.add<ScrollingBackground>();
  scroll.speed = 0.04f;
  std::shared_ptr<Material>* mats[3] = {&scroll.mat1, &scroll.mat2, &scroll.mat3};
  for (int i = 0; i < 3; ++i) *mats[i] = Material::make(lib.repeating_texture(art::background_name(i)));
  quad.set_material(scroll.mat1);

  // A closer layer of faint stars, faster: parallax.
  Entity& near = w.create("BackgroundNear");
  near.transform().set_position({0.f, 0.f, 4.f});
  auto& nq = near.add<QuadRenderer>();
  nq.size = {5.625f, 10.f};
  nq.draw_order = -90;
  nq.color = Color::white().with_alpha(0.35f);
  nq.set_material(Material::make(lib.repeating_texture(art::background_name(2)), BlendMode::Additive));
  nq.material().texture_scale = {1.f, 0.5f};
  near.add<ScrollingBackground1>().speed = 0.09f;

  Entity& planet = w.create("Planet");
  // Small and dim enough that enemies resting in front of it still read clearly.
  planet.transform().set_position({-1.7f, 0.4f, 3.f});
  planet.transform().set_local_scale({0.7f, 0.7f, 1.f});
  give_look(planet, "planet", -80);
  planet.get<SpriteRenderer>()->color = Color::white().with_alpha(0.6f);
  planet.add<earthxoay>().speed = 0.05f;

  struct Deco {
    const char* look;
    Vec3 at;
    float scale;
    int spin;
  };
  const Deco decos[] = {
      {"asteroid_0", {-2.1f, 1.2f, 2.f}, 0.7f, 14},     {"asteroid_1", {2.2f, -1.6f, 2.f}, 0.55f, -20},
      {"asteroid_2", {-1.6f, -3.9f, 2.f}, 0.5f, 9},     {"nebula_wisp_0", {-1.2f, 3.6f, 2.5f}, 1.4f, 2},
      {"nebula_wisp_1", {1.4f, -0.4f, 2.5f}, 1.2f, -3}, {"star_small_0", {0.6f, 4.2f, 2.f}, 1.f, 30},
      {"star_small_1", {-2.4f, -0.6f, 2.f}, 1.f, -25}};
  for (const Deco& d : decos) {
    Entity& e = w.create(d.look);
    e.transform().set_position(d.at);
    e.transform().set_local_scale({d.scale, d.scale, 1.f});
    give_look(e, d.look, -70);
    e.get<SpriteRenderer>()->color = Color::white().with_alpha(0.7f);
    e.add<rotate>().speed = d.spin;
  }
}

Entity& build_boss_bar(World& w) {
  ArtLibrary& lib = w.service<ArtLibrary>();
  // A canvas measured in world units and centred on the view's centre, the world's origin: an
  // element anchored at its centre sits where its local position says in the world, so a bar
  // placed at a world position (the boss's own bar) shows there.
  Entity& canvas = w.create("MauBoss");
  auto& c = canvas.add<ui::Canvas>();
  c.reference_resolution = {kViewWidth, kViewHeight};
  c.sort_order = 10;
  canvas.add<ui::LayoutBox>();
  // The bar boss-class enemies share, centred under the top panel. Its pivot is where the boss's
  // copy of it (0.4 of its width, placed a unit left of the boss) must stand for that copy to
  // hang centred over the boss: 0.5 - 2.5 / width of the way along it.
  Entity& bar = w.create("thanhmauBoss", &canvas.transform());
  auto& rt = bar.add<ui::LayoutBox>();
  constexpr float kUnit = 1.f / 128.f;  // one unit of the 720 x 1280 interface, in world units
  constexpr float kWidth = 560.f * kUnit;
  constexpr float kPivot = 0.5f - 2.5f / kWidth;
  // Below the HUD's level row, 152 interface units from the top.
  rt.place({0.5f, 0.5f}, {(kPivot - 0.5f) * kWidth, kViewHeight * 0.5f - 152.f * kUnit}, {kWidth, 34.f * kUnit},
           {kPivot, 0.5f});
  auto& frame = bar.add<ui::Image>();
  frame.sprite = lib.sprite("bar_frame");
  frame.catches_pointer = false;
  Entity& fill = w.create("healthBarBoss", &bar.transform());
  auto& frt = fill.add<ui::LayoutBox>();
  frt.stretch(6.f * kUnit, 6.f * kUnit, 6.f * kUnit, 6.f * kUnit);
  auto& img = fill.add<ui::Image>();
  img.sprite = lib.sprite("bar_fill_boss");
  img.fit = ui::ImageFit::Fill;
  img.fill_method = ui::FillMethod::Horizontal;
  img.catches_pointer = false;
  bar.set_active(false);
  return bar;
}

// --- Sound -------------------------------------------------------------------------------------

namespace {
// Synthesised clips, made once per run.
class SoundBank : public Service {
public:
  std::map<std::string, ClipRef, std::less<>> clips;
};
}  // namespace

ClipRef sound_clip(World& w, std::string_view name) {
  SoundBank& bank = w.service<SoundBank>();
  if (auto it = bank.clips.find(name); it != bank.clips.end()) return it->second;
  ClipRef made = [&]() -> ClipRef {
    const LaunchOptions* launch = w.find_service<LaunchOptions>();
    const bool heard = launch && launch->options.makes_sound();
    // A run that plays no sound needs only each clip's length: the voices are not rendered.
    std::optional<synth::Track::LengthsOnly> lengths_only;
    if (!heard) lengths_only.emplace();
    Pcm pcm = synthesise_sound(name);
    if (pcm.samples.empty()) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->length = pcm.seconds();
    clip->voice_limit = voice_limit_of(name);
    if (heard) {
      clip->sample_rate = pcm.rate;
      clip->channels = 1;
      clip->samples = std::move(pcm.samples);
    }
    return clip;
  }();
  bank.clips.emplace(std::string(name), made);
  return made;
}

void install_level_sounds(SoundController& c) {
  World& w = c.world();
  c.Danplayer = sound_clip(w, "Danplayer");
  c.Danenemy = sound_clip(w, "Danenemy");
  c.enemydie = sound_clip(w, "enemydie");
  c.playerdie = sound_clip(w, "playerdie");
  c.Ready = sound_clip(w, "Ready");
  c.star = sound_clip(w, "star");
  c.button = sound_clip(w, "button");
  c.ulti = sound_clip(w, "ulti");
  c.eat = sound_clip(w, "eat");
  c.BossWarning = sound_clip(w, "BossWarning");
}

void install_interface_sounds(ManagerSound& m) {
  World& w = m.world();
  m.Bought = sound_clip(w, "Bought");
  m.Refused = sound_clip(w, "Refused");
  m.LockedLevel = sound_clip(w, "LockedLevel");
}

}  // namespace sd::content
