// Building blocks of the game's interface screens: placed elements, pictures from the art
// catalogue, shadowed labels, plated buttons and popup backdrops, in the game's colours.
#pragma once

#include <string>

#include "platform/core/world.hpp"
#include "platform/ui/ui.hpp"

namespace sd::content {

inline constexpr Color kInk = Color::hex(0xeafcff);
inline constexpr Color kCaption = Color::hex(0x7fd8ff);
inline constexpr Color kGold = Color::hex(0xffd35a);
inline constexpr Color kDanger = Color::hex(0xff5a7a);

// An interface element under `parent`, anchored at `anchor` and placed at `position` with `size`.
Entity& element(World& w, const std::string& name, Entity& parent, Vec2 anchor, Vec2 position, Vec2 size,
                Vec2 pivot = {0.5f, 0.5f});
// An image of the named sprite on `e`; it takes presses only when asked.
ui::Image& picture(World& w, Entity& e, const char* sprite, bool takes_presses = false);
// A button's caption keeps at least this far from the edges of its room (canvas units); its
// size is held so that its text, at about kBoldAdvance of the size a character, fits.
inline constexpr float kCaptionMargin = 6.f;
inline constexpr float kBoldAdvance = 0.68f;

// A shadowed label on `e` that lets presses through.
ui::Text& label(Entity& e, const std::string& text, float size, Color color, ui::Align align, bool bold = false);
ui::Text& text_at(World& w, const std::string& name, Entity& parent, Vec2 anchor, Vec2 position, Vec2 size,
                  const std::string& text, float font, Color color, ui::Align align, bool bold = false);
// A button with a plate, an optional icon and an optional caption, calling `op` on `target` (no
// call when `op` is null: the button is wired at run time).
ui::Button& button(World& w, const std::string& name, Entity& parent, Vec2 anchor, Vec2 position, Vec2 size,
                   const char* plate, Component& target, const char* op, const char* icon = nullptr,
                   const char* caption = nullptr);
// Makes `panel` a column that lays out its children under its title ribbon (its first child, which
// keeps its place across the top edge): `top` in from the top edge, `spacing` apart, `bottom`
// clear of the foot, the panel as tall as they need. Call `arrange` on it once the rows are made.
ui::Stack& panel_column(Entity& panel, float top, float spacing, float bottom);
// A screen-wide dimming layer that also keeps presses from the HUD under the popup. It is much
// larger than the view so that it still covers it while the popup grows into place.
void backdrop(World& w, Entity& popup);
// The screen's toast (frontend/toast.hpp): a framed dark plate `above` units over the bottom of
// `canvas`, hidden until a message comes. Made last, so that it shows over the screen's popups.
void toast_plate(World& w, Entity& canvas, float above);
// The "map_box" frame on `frame`, stretched with its rounded corners kept (nine-slice).
ui::Image& rounded_frame(World& w, Entity& frame);

}  // namespace sd::content
