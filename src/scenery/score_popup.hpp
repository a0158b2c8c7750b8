// A kill's points ("+80") rising from where the enemy died and fading out, then given back to the
// object pool. The glyphs are sprites of the game's font, made once for the template ('+' and the
// ten digits) and shared by its clones; a showing only picks among them and places its few
// children, so showing one allocates nothing.
#pragma once

#include <array>
#include <memory>

#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"

namespace sd {

class SpriteRenderer;

class ScorePopup : public ComponentOf<ScorePopup> {
public:
  // '+' then '0' to '9'.
  using Glyphs = std::array<std::shared_ptr<const Sprite>, 11>;
  // '+' and up to nine digits: every score an enemy carries; a larger one shows its last digits.
  static constexpr std::size_t kPlaces = 10;

  std::shared_ptr<const Glyphs> glyphs;
  std::array<Ref<SpriteRenderer>, kPlaces> places;  // children, left to right
  // A dark copy of each glyph under it, a little down and right, so the points read over a
  // bright explosion; optional.
  std::array<Ref<SpriteRenderer>, kPlaces> shades;
  Vec2 shade_offset{0.025f, -0.03f};
  Color shade_color = Color::hex(0x1a0c00, 0.75f);
  float lifetime = 0.85f;  // seconds of game time on screen
  float rise = 0.8f;       // world units it climbs
  float pop = 1.35f;       // its scale as it appears, settling to 1 over kPopSeconds
  static constexpr float kPopSeconds = 0.12f;
  Color color = Color::hex(0xffd75a);

  // Shows "+points" at the entity's current position (a take places it), from now.
  void Show(int points);
  int points() const { return points_; }
  float age() const { return age_; }

  void on_activate() override;
  void update() override;

  // The glyph sprites of the font, drawn with the world's text rasteriser (sizes only without one).
  static std::shared_ptr<const Glyphs> make_glyphs(World& w, int pixel_size);

private:
  void pose();
  Vec3 from_{0.f};
  float age_ = 0.f;
  int points_ = 0;
  std::size_t used_ = 0;
};

}  // namespace sd
