#include "content/ui_kit.hpp"

#include <algorithm>
#include <memory>
#include <string_view>

#include "content/looks.hpp"
#include "frontend/toast.hpp"

namespace sd::content {

namespace {

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (const unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

Entity& element(World& w, const std::string& name, Entity& parent, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
  Entity& e = ui::create_element(w, name, parent);
  e.get<ui::LayoutBox>()->place(anchor, position, size, pivot);
  return e;
}

ui::Stack& panel_column(Entity& panel, float top, float spacing, float bottom) {
  ui::Stack& column = panel.add<ui::Stack>();
  column.padding_start = top;
  column.spacing = spacing;
  column.padding_end = bottom;
  column.fit_length = true;
  column.fixed_count = 1;
  return column;
}

ui::Image& picture(World& w, Entity& e, const char* sprite, bool takes_presses) {
  auto& img = e.add<ui::Image>();
  img.sprite = w.service<ArtLibrary>().sprite(sprite);
  img.catches_pointer = takes_presses;
  return img;
}

ui::Text& label(Entity& e, const std::string& text, float size, Color color, ui::Align align, bool bold) {
  auto& t = e.add<ui::Text>();
  t.text = text;
  t.font_size = size;
  t.color = color;
  t.alignment = align;
  t.bold = bold;
  t.shadow = true;
  t.catches_pointer = false;
  return t;
}

ui::Text& text_at(World& w, const std::string& name, Entity& parent, Vec2 anchor, Vec2 position, Vec2 size,
                  const std::string& text, float font, Color color, ui::Align align, bool bold) {
  return label(element(w, name, parent, anchor, position, size), text, font, color, align, bold);
}

ui::Button& button(World& w, const std::string& name, Entity& parent, Vec2 anchor, Vec2 position, Vec2 size,
                   const char* plate, Component& target, const char* op, const char* icon, const char* caption) {
  Entity& e = element(w, name, parent, anchor, position, size);
  picture(w, e, plate, true);
  auto& b = e.add<ui::Button>();
  if (op) b.on_click.add_call(target, op);
  if (icon) {
    const float side = std::min(size.x, size.y) * 0.62f;
    const Vec2 at = caption ? Vec2{-size.x * 0.5f + side * 0.5f + 18.f, 0.f} : Vec2{0.f, 0.f};
    picture(w, element(w, "Icon", e, {0.5f, 0.5f}, at, {side, side}), icon);
  }
  if (caption) {
    Entity& c = ui::create_element(w, "Caption", e);
    // Beside an icon the caption is centred in the room right of it, kept off the far edge by
    // as much as the icon is off the near one.
    const float near = icon ? std::min(size.x, size.y) * 0.62f + 18.f : 0.f;
    const float far = icon ? 18.f : 0.f;
    c.get<ui::LayoutBox>()->stretch(near, 0.f, far, 0.f);
    // A caption too long for its room is set smaller, so that it never reaches the button's edge
    // (bold capitals and digits take about 0.68 of their size each).
    const float room = size.x - near - far - 2.f * kCaptionMargin;
    const float fitted = room / (kBoldAdvance * static_cast<float>(std::max<std::size_t>(1, code_points(caption))));
    label(c, caption, std::min({size.y * 0.42f, 30.f, fitted}), kInk, ui::Align::Centre, true);
  }
  return b;
}

void backdrop(World& w, Entity& popup) {
  Entity& dim = element(w, "Backdrop", popup, {0.5f, 0.5f}, {0.f, 0.f}, {2400.f, 4200.f});
  auto& img = dim.add<ui::Image>();
  img.color = Color::hex(0x02030a, 0.72f);
  img.catches_pointer = true;
}

ui::Image& rounded_frame(World& w, Entity& frame) {
  ui::Image& edge = picture(w, frame, "map_box");
  if (edge.sprite) {  // its rounded corners kept as it stretches
    auto corners = std::make_shared<Sprite>(*edge.sprite);
    const float px = 14.f * (corners->pixels_per_unit > 0.f ? corners->pixels_per_unit : 1.f);
    corners->border = glm::vec4{px, px, px, px};
    edge.sprite = std::move(corners);
    edge.fit = ui::ImageFit::NineSlice;
  }
  return edge;
}

void toast_plate(World& w, Entity& canvas, float above) {
  Entity& holder = element(w, "Toast", canvas, {0.5f, 0.f}, {0.f, above}, {640.f, 84.f});
  Toast& toast = holder.add<Toast>();
  Entity& plate = element(w, "Plate", holder, {0.5f, 0.5f}, {0.f, 0.f}, {640.f, 84.f});
  ui::Image& face = plate.add<ui::Image>();
  face.color = Color::hex(0x060a1c, 0.92f);
  face.catches_pointer = false;
  Entity& frame = element(w, "Frame", plate, {0.5f, 0.5f}, {0.f, 0.f}, {652.f, 96.f});
  rounded_frame(w, frame);
  ui::Text& text =
      text_at(w, "Message", plate, {0.5f, 0.5f}, {0.f, 0.f}, {600.f, 60.f}, "", 28.f, kGold, ui::Align::Centre, true);
  toast.plate = &plate;
  toast.back = &face;
  toast.message = &text;
  plate.set_active(false);
}

}  // namespace sd::content
