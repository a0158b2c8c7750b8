#include "content/level_tips.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/looks.hpp"
#include "content/ui_kit.hpp"
#include "frontend/tips.hpp"
#include "platform/app/app.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/spawn_enemy_path.hpp"
#include "words/scenes.hpp"

namespace sd::content {
namespace {

using ui::Align;

// A dark glass plate with a cyan edge: the offer card's picture, its corners kept as it stretches.
void plate(World& w, Entity& e) {
  ui::Image& img = picture(w, e, "offer_card");
  if (const std::shared_ptr<const Sprite> s = img.sprite) {
    auto copy = std::make_shared<Sprite>(*s);
    const float px = s->pixels_per_unit > 0.f ? s->pixels_per_unit : 1.f;
    copy->border = glm::vec4{34.f * px, 34.f * px, 34.f * px, 34.f * px};
    img.sprite = copy;
    img.fit = ui::ImageFit::NineSlice;
  }
}

// A note over one of the item buttons, clear of the ship where it starts: a plate with its title
// and a line, and a dotted line down to the button's top.
Entity& button_note(World& w, const char* name, Entity& canvas, Vec2 anchor, float x, const char* title,
                    const char* line) {
  const Vec2 pivot{anchor.x, 0.f};
  Entity& note = element(w, name, canvas, anchor, {x, 300.f}, {300.f, 112.f}, pivot);
  plate(w, note);
  text_at(w, "Title", note, {0.5f, 1.f}, {0.f, -32.f}, {260.f, 36.f}, title, 28.f, kGold, Align::Centre, true);
  text_at(w, "Line", note, {0.5f, 0.f}, {0.f, 34.f}, {270.f, 30.f}, line, 22.f, kInk, Align::Centre);
  // The button's centre (74 in from the screen's edge) seen from the note's edge.
  const float button_x = anchor.x < 0.5f ? 74.f - x : -74.f - x;
  for (int k = 0; k < 4; ++k) {
    const float step = static_cast<float>(k);
    Entity& dot = element(w, "Arrow" + std::to_string(k), note, {anchor.x, 0.f}, {button_x, -22.f - 34.f * step},
                          {18.f - 2.f * step, 18.f - 2.f * step});
    picture(w, dot, "map_line_unlock");
  }
  return note;
}

}  // namespace

void build_level_tips(World& w, SpawnEnemyPath& spawner) {
  if (!tips_wanted(w)) return;
  Entity& root = w.create("Tips");
  FirstTips& tips = root.add<FirstTips>();

  Entity& play = w.create("TipsInPlay", &root.transform());
  play.add<ui::Canvas>().sort_order = 15;
  play.add<ui::LayoutBox>();

  // The drag hint, under the ship where it starts: a dotted figure of eight, the hand on it, and
  // the words above the ship.
  const Vec2 bottom{0.5f, 0.f};
  Entity& hint = element(w, "DragHint", play, bottom, {0.f, 108.f}, {360.f, 120.f});
  for (int k = 0; k < 16; ++k) {
    const float a = 6.2831853f * static_cast<float>(k) / 16.f;
    Entity& dot = element(w, "Path" + std::to_string(k), hint, {0.5f, 0.5f},
                          {150.f * std::sin(a), 26.f * std::sin(2.f * a)}, {12.f, 12.f});
    ui::Image& img = picture(w, dot, "map_line_unlock");
    img.color.a = 0.55f;
  }
  Entity& hand = element(w, "Hand", hint, {0.5f, 0.5f}, {0.f, 0.f}, {92.f, 92.f}, {0.42f, 0.9f});
  picture(w, hand, "icon_hand");
  ui::Text& words = text_at(w, "Caption", hint, {0.5f, 0.5f}, {0.f, 300.f}, {600.f, 44.f}, "DRAG ANYWHERE TO MOVE",
                            30.f, kInk, Align::Centre, true);
  (void)words;
  text_at(w, "Note", hint, {0.5f, 0.5f}, {0.f, 266.f}, {600.f, 30.f},
          "the ship follows your finger; it fires by itself", 21.f, kCaption, Align::Centre);
  tips.DragHint = &hint;
  tips.Hand = &hand;

  // READY across the middle.
  Entity& ready = element(w, "ReadyBanner", play, {0.5f, 0.5f}, {0.f, 80.f}, {600.f, 180.f});
  text_at(w, "Ready", ready, {0.5f, 0.5f}, {0.f, 16.f}, {600.f, 120.f}, "READY", 104.f, kGold, Align::Centre, true);
  text_at(w, "Sub", ready, {0.5f, 0.5f}, {0.f, -62.f}, {600.f, 40.f}, "here they come", 28.f, kCaption, Align::Centre);
  tips.ReadyBanner = &ready;

  tips.ShieldTip = &button_note(w, "ShieldTip", play, {0.f, 0.f}, 20.f, "SHIELD", "tap: 5 s safe from hits");
  tips.UltimateTip = &button_note(w, "UltimateTip", play, {1.f, 0.f}, -20.f, "ULTIMATE", "tap: clears the screen");

  // The stars' note, under the result popup's panel.
  Entity& result = w.create("TipsOnResult", &root.transform());
  result.add<ui::Canvas>().sort_order = 21;
  result.add<ui::LayoutBox>();
  Entity& stars = element(w, "StarsTip", result, bottom, {0.f, 40.f}, {640.f, 112.f}, {0.5f, 0.f});
  plate(w, stars);
  text_at(w, "Line1", stars, {0.5f, 1.f}, {0.f, -34.f}, {600.f, 34.f}, "Clearing a level earns 2 stars.", 26.f, kInk,
          Align::Centre, true);
  text_at(w, "Line2", stars, {0.5f, 0.f}, {0.f, 34.f}, {600.f, 30.f},
          "For 3, pick up most of the gold score stars too.", 23.f, kGold, Align::Centre);
  tips.StarsTip = &stars;

  // READY holds the first wave while it shows.
  if (tip_unseen(w.service<Prefs>(), tips::Tip::Ready)) spawner.first_wave_after = tips.ready_seconds;
}

void add_tips_report(World& w) {
  w.service<RunReport>().add([](World& wd, JsonObject& o) {
    const TipsShown* shown = wd.find_service<TipsShown>();
    std::vector<std::string> names;
    const std::size_t n = shown ? shown->count() : 0;
    for (std::size_t i = 0; i < n; ++i) names.push_back(json_quote(tips::row_of(shown->at(i)).name));
    o.set_raw("tips_shown", json_array(names));
    // In a level that has tips: the ones on screen at the run's end.
    const FirstTips* tips = wd.scene_name() == kLevelScene ? wd.find_component<FirstTips>() : nullptr;
    if (!tips) return;
    std::vector<std::string> on;
    for (const tips::TipRow& row : tips::kTips)
      if (tips->on_screen(row.tip)) on.push_back(json_quote(row.name));
    o.set_raw("tips_on_screen", json_array(on));
  });
}

}  // namespace sd::content
