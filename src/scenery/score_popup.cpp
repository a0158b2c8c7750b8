#include "scenery/score_popup.hpp"

#include <algorithm>

#include "platform/render/render.hpp"
#include "platform/render/text.hpp"
#include "services/object_pool.hpp"

namespace sd {

std::shared_ptr<const ScorePopup::Glyphs> ScorePopup::make_glyphs(World& w, int pixel_size) {
  auto out = std::make_shared<Glyphs>();
  TextRasterizer* font = w.find_service<TextRasterizer>();
  TextStyle style;
  style.pixel_size = pixel_size;
  style.bold = true;
  constexpr char kChars[] = "+0123456789";
  for (std::size_t i = 0; i < out->size(); ++i) {
    const char c[2] = {kChars[i], '\0'};
    Image img = font ? font->render(c, style) : estimate_text(c, style);
    (*out)[i] = Sprite::from_image(std::move(img));
  }
  return out;
}

void ScorePopup::on_activate() {
  age_ = 0.f;
  from_ = transform().position();
}

void ScorePopup::Show(int points) {
  points_ = points;
  age_ = 0.f;
  from_ = transform().position();
  // The digits, last first, into a fixed buffer; then the '+'.
  std::array<std::size_t, kPlaces> picks{};
  std::size_t n = 0;
  unsigned long long v = points < 0 ? 0ull : static_cast<unsigned long long>(points);
  do {
    picks[n++] = 1 + static_cast<std::size_t>(v % 10);
    v /= 10;
  } while (v > 0 && n + 1 < kPlaces);
  picks[n++] = 0;
  std::reverse(picks.begin(), picks.begin() + static_cast<std::ptrdiff_t>(n));
  used_ = n;

  // Side by side, each glyph as wide as its picture, the row centred on the entity.
  float width = 0.f;
  const Glyphs* g = glyphs.get();
  for (std::size_t i = 0; i < n && g; ++i)
    if (const Sprite* s = (*g)[picks[i]].get()) width += s->size().x;
  float x = -0.5f * width;
  for (std::size_t i = 0; i < places.size(); ++i) {
    SpriteRenderer* r = places[i].get();
    if (!r) continue;
    const bool on = i < n && g;
    r->entity().set_active(on);
    if (!on) continue;
    r->sprite = (*g)[picks[i]];
    const float w = r->sprite ? r->sprite->size().x : 0.f;
    r->transform().set_local_position({x + 0.5f * w, 0.f, 0.f});
    if (SpriteRenderer* shade = shades[i].get()) {
      shade->sprite = r->sprite;
      shade->transform().set_local_position({x + 0.5f * w + shade_offset.x, shade_offset.y, 0.f});
    }
    x += w;
  }
  for (std::size_t i = 0; i < shades.size(); ++i)
    if (SpriteRenderer* shade = shades[i].get()) shade->entity().set_active(i < n && g);
  pose();
}

void ScorePopup::update() {
  age_ += world().time().delta_time;
  if (age_ >= lifetime) {
    ObjectPool::Get().GiveBack(entity());
    return;
  }
  pose();
}

void ScorePopup::pose() {
  const float t = lifetime > 0.f ? std::clamp(age_ / lifetime, 0.f, 1.f) : 1.f;
  const float eased = 1.f - (1.f - t) * (1.f - t);  // quick at first, slowing
  transform().set_position(from_ + Vec3{0.f, rise * eased, 0.f});
  const float grow = std::clamp(age_ / kPopSeconds, 0.f, 1.f);
  const float s = pop + (1.f - pop) * grow;
  transform().set_local_scale({s, s, 1.f});
  // Full for the first half, then fading out.
  const float alpha = t < 0.5f ? 1.f : 1.f - (t - 0.5f) / 0.5f;
  for (std::size_t i = 0; i < used_ && i < places.size(); ++i) {
    if (SpriteRenderer* r = places[i].get()) r->color = color.with_alpha(alpha);
    if (SpriteRenderer* shade = shades[i].get()) shade->color = shade_color.with_alpha(shade_color.a * alpha);
  }
}

}  // namespace sd
