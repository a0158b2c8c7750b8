// The level map scene "MapLevel": 60 level buttons along a winding path in a vertical scroll
// view over a star chart that follows the scroll, the coin balance, the back button and the
// item shop.
//
// Registered right before "Lever1", so that it is build index 1: the map reloads that index
// after growing the list file. A full-screen ScrollView ("MapView", elastic, with inertia, 110
// units a wheel notch) moves "Content": decorations, the path dots ("Path") and "Levels", whose 60
// children are the level buttons. Button i sits on a sine-shaped path (165 units apart, 190 either
// side); the dots between two buttons lie on the Catmull-Rom curve through their centres and
// belong to the upper one (ItemLevelCs::Line). "planelv" (the ship, bobbing) waits above the goal
// until the current level's button takes it. "Background" shows map_background through a material
// that ScrollLevel offsets by each step of the view's position. The top bar (back button, star
// total, the "money" pill) is drawn over the shop, so the balance stays in sight; the bottom bar
// shows the owned shields, ultimates and power, and "Shop" opens "ShopPanel" (an Offer and a Buy
// button per offer, "CloseShop").
#pragma once

#include "platform/core/world.hpp"
#include "words/scenes.hpp"

namespace sd::content {

inline constexpr int kMapLevels = 60;

void build_map_scene(World& world);
// Registers "MapLevel". Its build index must be 1: the map reloads that index after growing
// the list file.
void register_map_scene(World& world);

}  // namespace sd::content
