// How the game's generated art and sound reach its entities: one library per run, made at first
// use (sizes only in headless runs), and helpers that give entities their looks. A run that
// draws pictures reads the art kept by an earlier start or, without one, has each piece drawn
// when it is first asked for while helper threads draw the rest (art::LazyArt).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/art/art.hpp"
#include "content/art/lazy_art.hpp"
#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"
#include "services/sound.hpp"

namespace sd::content {

class ArtLibrary : public Service {
public:
  // The sprite of an art piece; null (with a warning once) when there is no such piece.
  std::shared_ptr<const Sprite> sprite(std::string_view name);
  // Frames family_0, family_1, ... that exist.
  std::vector<std::shared_ptr<const Sprite>> frames(std::string_view family);
  // A texture that repeats, for scrolling backgrounds and beams.
  std::shared_ptr<Texture> repeating_texture(std::string_view name);
  // A repeating texture for a line renderer made from a vertical strip: its x axis runs along
  // the strip's height, and every texel across is the strip's row, averaged, so that a texture
  // offset across the line changes nothing and one along it scrolls the pattern.
  std::shared_ptr<Texture> line_texture(std::string_view name);
  bool has_pixels();
  // Draws every piece not drawn yet and waits for the helpers drawing ahead (benchmarks that time
  // a scene without the art's drawing in it).
  void draw_everything();
  // Takes pieces drawn beforehand (art::ArtBuilder) instead of drawing them at first use; only
  // before that first use, and only when the run draws pictures.
  void adopt(std::vector<art::ArtPiece> pieces);

private:
  void ensure(World& world);
  // The piece's pixels (its sprite's once a sprite has taken them); null for no such piece.
  const Image* pixels_of(std::string_view name);
  // The piece called `name`, drawn; null for no such piece.
  art::ArtPiece* piece(std::string_view name);
  bool has_piece(std::string_view name) const;
  bool built_ = false;
  bool pixels_ = false;
  std::vector<art::ArtPiece> pieces_;  // every piece, when none is drawn lazily
  std::unique_ptr<art::LazyArt> lazy_;
  std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> repeating_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> lines_;
};

// A sprite renderer with that piece at that sorting order.
void give_look(Entity& e, std::string_view art_name, int draw_order);
// A sprite renderer that plays the frames of `family` once over `seconds` each time it is shown.
void give_animation(Entity& e, std::string_view family, int draw_order, float seconds);
// A pooled effect's template: the art family played once over `seconds`, at that draw order
// and scale, given back to the pool when it has played.
Entity& effect_template(World& w, const char* name, std::string_view family, int draw_order, float seconds,
                        float scale = 1.f);

// The scrolling backgrounds, the planet and the spinning decorations.
void build_scenery(World& world);
// The boss health bar "thanhmauBoss" with its fill child "healthBarBoss", hidden, on the canvas
// "MauBoss", which measures world units (5.625 x 10) with its centre at the world origin, so an
// element anchored at its centre is drawn where its local position puts it in the world. The
// bar's pivot (0.5 - 2.5 / its width along it) is where the authored boss's copy, at 0.4 of the
// width and a unit left of the boss, hangs centred over the boss.
Entity& build_boss_bar(World& world);
// The level scene's clips on its sound controller.
void install_level_sounds(SoundController& controller);
// The shop's and the level map's answers on the menus' sound manager.
void install_interface_sounds(ManagerSound& manager);
ClipRef sound_clip(World& world, std::string_view name);

}  // namespace sd::content
