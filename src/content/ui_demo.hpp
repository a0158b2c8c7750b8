// A scene that shows the drawing and interface facilities together: a scrolling starfield,
// sprites (some turned in 3D), a textured laser line, an animated ship, and an interface with
// text, a filled bar, buttons (one disabled), a scroll view and a popup.
//
// The layout constants are public so that the window test can check pixels of a screenshot.
#pragma once

#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"

namespace sd::content {

inline constexpr const char* kUiDemoScene = "UI Demo";
void build_ui_demo(World& world);

namespace ui_demo {
// Canvas units (720 x 1280, x right and y up from the bottom-left).
inline constexpr float kBarX = 150.f, kBarY = 1096.f, kBarW = 420.f, kBarH = 30.f;  // bottom-left
inline constexpr float kBarFill = 0.7f;
inline constexpr Color kBarFillColor = Color::hex(0x2ee88c);
inline constexpr Color kBarTrackColor = Color::hex(0x1a2340);
// Buttons: centre and size.
inline constexpr float kPlayX = 220.f, kPlayY = 86.f, kShieldX = 500.f, kShieldY = 86.f;
inline constexpr float kButtonW = 250.f, kButtonH = 84.f;
inline constexpr Color kPlayColor = Color::hex(0x12b7d6);
inline constexpr Color kShieldColor = Color::hex(0xd63cb4);
// The scroll view's viewport: bottom-left and size.
inline constexpr float kListX = 40.f, kListY = 160.f, kListW = 640.f, kListH = 300.f;
inline constexpr int kListRows = 24;
// World units: the enemy at the top centre and its look in the generated art.
inline constexpr float kEnemyX = 0.f, kEnemyY = 2.3f;
inline constexpr const char* kCentreEnemy = "enemy_06";
}  // namespace ui_demo

}  // namespace sd::content
