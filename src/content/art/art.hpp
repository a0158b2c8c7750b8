// The game's generated art: every sprite, drawn in code at start-up from vector shapes,
// gradients and glow. Pieces are found by name.
//
// build_art returns every piece in a fixed order, drawn in parallel; without pixels (headless)
// the images keep their sizes only. A pivot is normalised, (0, 0) bottom-left, and every piece is
// centred. World pieces are 128 pixels a world unit (the hull is 0.9 units wide in the 10-unit
// view); backgrounds are as wide as the view (5.625 units, 512 x 1024, tiling vertically);
// interface pieces count units of the 720 x 1280 reference canvas, mostly 2 pixels a unit (panels
// 1). The neon look is Pen's: dark metallic bodies with bright rims, and a half-size bloom layer
// blurred and added at the end. Names (families count from 0):
//   ship, ship_alt (engine flicker); enemy_00 ... enemy_21 by type index (13-20 boss-class,
//   is_boss_look); boss; shot_<gun>_<level> (guns 0-2, levels 0-2), rocket, rocket_exhaust_0..2;
//   bullet_<red|amber|violet|magenta>_<small|large|needle>; laser_beam_0..2 (tileable strips),
//   laser_glow, laser_hit_0..3, laser_melt; pickup_0..3 (by ID), pickup_spin_0..3, star_score,
//   heal, shield; explosion_0..5, hit_0..3, cancel_0..3, pickup_flash_0..3, heal_effect_0..3;
//   background_0..2, map_background, planet, asteroid_0..2, nebula_wisp_0..1, star_small_0..1;
//   title_logo, slider_track/fill/knob, switch_on/off, icon_<settings|endless|trophy>;
//   button_<cyan|magenta|green|amber|red>_<small|medium|large>, panel, panel_small, panel_header,
//   ui_star_on/off, map_* (stars, lock, open, current, boss, rings, lines, box, marker, bar, pill),
//   offer_card, bar_frame, bar_fill, bar_fill_boss, and the icon_* of the interface.
// contact_sheet lays every piece out; the art tests write it into the build folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/formats/image.hpp"

namespace sd::art {

// World sprites use 128 image pixels per world unit: in a view 10 units high the ship's hull
// is 0.9 units wide. Interface sprites use 2 image pixels per canvas unit of the 720 × 1280
// reference canvas, so they stay sharp on dense screens.
inline constexpr float kWorldPixelsPerUnit = 128.f;
inline constexpr float kInterfacePixelsPerUnit = 2.f;
inline constexpr glm::vec2 kInterfaceReference{720.f, 1280.f};

enum class ArtKind { World, Background, Interface };

struct ArtPiece {
  std::string name;
  Image image;                                  // straight-alpha RGBA; no pixels (sizes only) when built headless
  float pixels_per_unit = kWorldPixelsPerUnit;  // image pixels per world or canvas unit
  glm::vec2 pivot{0.5f, 0.5f};                  // in the image, normalised: (0, 0) bottom-left, (1, 1) top-right
  ArtKind kind = ArtKind::World;
  bool round = false;  // a turn about its centre leaves it as it is (drawn upright: see Sprite::round)

  // Size in world units (world and background pieces) or canvas units (interface pieces).
  glm::vec2 size() const {
    return {static_cast<float>(image.width) / pixels_per_unit, static_cast<float>(image.height) / pixels_per_unit};
  }
};

struct ArtOptions {
  bool pixels = true;  // false: sizes only, for headless runs
  int threads = 0;     // 0: as many as the machine has
};

// Every piece, in a fixed order. Without pixels the sizes are exactly those of a full build.
std::vector<ArtPiece> build_art(const ArtOptions& options = {});

// The same pieces drawn one group at a time on the calling thread, for a start that shows its
// progress between steps (the browser build's loading bar) or that has the groups drawn
// elsewhere (the browser's workers, each with its own instance of the module): take() gives
// what build_art gives.
class ArtBuilder {
public:
  explicit ArtBuilder(bool pixels = true);
  // Draws the next group not drawn yet; false once every group is drawn (then it draws nothing).
  bool step();
  // Draws group i (when not drawn yet); false for a group that does not exist.
  bool draw(std::size_t group);
  // Group i's pieces as drawn elsewhere; false (and nothing changes) for a group that does not
  // exist or is drawn already.
  bool put(std::size_t group, std::vector<ArtPiece> pieces);
  const std::vector<ArtPiece>& pieces_of(std::size_t group) const;
  std::size_t groups() const { return results_.size(); }
  std::size_t drawn() const { return drawn_count_; }
  // Every piece, in build_art's order (drawing what is left first).
  std::vector<ArtPiece> take();

private:
  std::vector<std::function<void(std::vector<ArtPiece>&)>> jobs_;
  std::vector<std::vector<ArtPiece>> results_;
  std::vector<bool> drawn_;
  std::size_t drawn_count_ = 0;
};

// Pieces as bytes and back, to hand drawn groups between instances of the module. The reader
// takes only what the writer writes and fails (false) on anything else: short, long, or sizes
// that do not add up.
std::string pieces_to_bytes(const std::vector<ArtPiece>& pieces);
bool pieces_from_bytes(std::string_view bytes, std::vector<ArtPiece>& out);
const ArtPiece* find_piece(const std::vector<ArtPiece>& pieces, std::string_view name);

// Names of the numbered families.
std::string enemy_name(int type_index);                      // "enemy_00" .. "enemy_21"
bool is_boss_look(int type_index);                           // 13..20
std::string shot_name(int gun, int level);                   // "shot_0_0" .. "shot_2_2"
std::string pickup_name(int id);                             // "pickup_0" .. "pickup_3"
std::string pickup_spin_name(int id);                        // "pickup_spin_0" .. "pickup_spin_3"
std::string background_name(int look);                       // "background_0" .. "background_2"
std::string frame_name(std::string_view family, int frame);  // "explosion_3"

inline constexpr int kEnemyLooks = 22;
inline constexpr int kGuns = 3;
inline constexpr int kWeaponLevels = 3;
inline constexpr int kPickupKinds = 4;
inline constexpr int kBackgrounds = 3;
inline constexpr int kExplosionFrames = 6;
inline constexpr int kHitFrames = 4;
inline constexpr int kCancelFrames = 4;
inline constexpr int kPickupFlashFrames = 4;
inline constexpr int kHealFrames = 4;
inline constexpr int kLaserLevels = 3;

// The application's icon, `size` pixels square: the ship on a rounded square of deep space.
Image app_icon(int size);

// Every piece laid out in a grid of labelled-free cells on the deep-space colour, for looking
// at the art as a whole. Pieces larger than a cell are scaled down (nearest pixel).
Image contact_sheet(const std::vector<ArtPiece>& pieces, int cell = 160, int columns = 10);

}  // namespace sd::art
