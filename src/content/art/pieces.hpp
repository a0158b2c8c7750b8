// The groups of generated pieces; each appends its pieces to `out` (internal to the catalogue).
#pragma once

#include <functional>
#include <vector>

#include "content/art/art.hpp"

namespace sd::art {

class Pen;

void make_ship(std::vector<ArtPiece>& out, bool pixels);
void make_enemies(std::vector<ArtPiece>& out, bool pixels, int first, int last);  // type indices, inclusive
// The authored boss ("boss").
void make_boss(std::vector<ArtPiece>& out, bool pixels);
void make_shots(std::vector<ArtPiece>& out, bool pixels);
void make_enemy_bullets(std::vector<ArtPiece>& out, bool pixels);
void make_laser(std::vector<ArtPiece>& out, bool pixels);
void make_pickups(std::vector<ArtPiece>& out, bool pixels);
void make_effects(std::vector<ArtPiece>& out, bool pixels);
void make_backgrounds(std::vector<ArtPiece>& out, bool pixels, int look);
// The level map's background: a tiling star chart as wide as the view.
void make_map_background(std::vector<ArtPiece>& out, bool pixels);
void make_scenery(std::vector<ArtPiece>& out, bool pixels);
// Interface pieces come in parts that can be drawn in parallel: one per button colour, then
// panels and stars, the level map, and bars and icons.
inline constexpr int kInterfaceParts = 8;
void make_interface(std::vector<ArtPiece>& out, bool pixels, int part);

// The main menu's pieces in two parts: 0 the title logo, 1 icons, the slider and the switch.
inline constexpr int kMenuParts = 2;
void make_menu(std::vector<ArtPiece>& out, bool pixels, int part);

// The catalogue's independent groups in their fixed order, each appending its pieces; any
// thread may draw any group, and a group draws the same pieces wherever it is drawn.
std::vector<std::function<void(std::vector<ArtPiece>&)>> art_groups(bool pixels);

// A world piece from a finished pen.
ArtPiece world_piece(std::string name, Pen& pen, float bloom_sigma = 5.f, float bloom = 1.f);

}  // namespace sd::art
