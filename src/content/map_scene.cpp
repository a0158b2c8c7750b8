#include "content/map_scene.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/looks.hpp"
#include "content/ui_kit.hpp"
#include "frontend/ending.hpp"
#include "frontend/level_map.hpp"
#include "frontend/shop.hpp"
#include "platform/audio/audio.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/campaign_end.hpp"
#include "play/difficulty.hpp"
#include "player/health_bar.hpp"
#include "scenery/spinners.hpp"
#include "services/sound.hpp"
#include "services/soundtrack.hpp"
#include "words/offers.hpp"
#include "words/pref_keys.hpp"

namespace sd::content {
namespace {

using ui::Align;

// --- Layout of the map, in canvas units -------------------------------------------------------------

constexpr float kStep = 165.f;          // height between two levels
constexpr float kBottomRoom = 300.f;    // below level 1: the bottom bar and some sky
constexpr float kTopRoom = 600.f;       // above level 60: the top bar and the finish
constexpr float kSwing = 190.f;         // how far the path swings to either side
constexpr float kTurn = 0.62f;          // radians of swing per level
constexpr float kDotGap = 23.f;         // between two dots of the path
constexpr float kClearOfButton = 66.f;  // no dots this close to a button's centre
constexpr float kContentHeight = kBottomRoom + kStep * (kMapLevels - 1) + kTopRoom;
constexpr float kShopTop = 260.f;  // from the screen's top to the shop panel's: the top bar and the ribbon
constexpr float kGoalY = kBottomRoom + kStep * (kMapLevels - 1) + 250.f;  // what waits beyond the last level

// Centre of level i's button (0-based) from the bottom middle of the content.
Vec2 button_at(int i) {
  return {kSwing * std::sin(static_cast<float>(i) * kTurn), kBottomRoom + kStep * static_cast<float>(i)};
}

// The path through the buttons' centres: a Catmull-Rom curve, ends extended straight on.
Vec2 path_point(int seg, float u) {
  auto p = [](int i) {
    if (i < 0) return 2.f * button_at(0) - button_at(1);
    if (i >= kMapLevels) return 2.f * button_at(kMapLevels - 1) - button_at(kMapLevels - 2);
    return button_at(i);
  };
  const Vec2 p0 = p(seg - 1), p1 = p(seg), p2 = p(seg + 1), p3 = p(seg + 2);
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.f * p1) + (-p0 + p2) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                 (-p0 + 3.f * p1 - 3.f * p2 + p3) * u3);
}

// A small deterministic scatter for the decorations.
float scatter(int i, int salt) {
  std::uint32_t h =
      static_cast<std::uint32_t>(i) * 747796405u + static_cast<std::uint32_t>(salt) * 2891336453u + 12345u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

// --- Small behaviours of the screen ---------------------------------------------------------------

// Shows an owned count from the preference store, written again whenever it changes; a count
// without a most reads "999+" above 999, as on the HUD, so that it fits its badge.
class OwnedCount : public ComponentOf<OwnedCount> {
public:
  std::string key;
  int most = 0;  // above 0: shown as "n/most"
  Ref<ui::Text> label;
  void update() override {
    const int v = world().service<Prefs>().get_int(key, 0);
    if (v == shown_) return;
    shown_ = v;
    if (ui::Text* t = label.get())
      t->text = most > 0 ? std::to_string(v) + "/" + std::to_string(most) : healthBar::count_text(v);
  }

private:
  int shown_ = INT_MIN;
};

// The stars won over all levels of the map, out of three per level.
class StarTotal : public ComponentOf<StarTotal> {
public:
  Ref<ui::Text> label;
  void start() override {
    const LevelController* lc = LevelController::Instance.get();
    ui::Text* t = label.get();
    if (!lc || !t) return;
    int won = 0;
    const std::size_t n = std::min<std::size_t>(kMapLevels, lc->LevelsInfor.size());
    for (std::size_t i = 0; i < n; ++i) won += std::clamp(lc->LevelsInfor[i].NumStar, 0, 3);
    t->text = std::to_string(won) + " / " + std::to_string(kMapLevels * 3);
  }
};

// The balance on show from the moment the screen opens; purchases write it afterwards.
class MoneyOnOpen : public ComponentOf<MoneyOnOpen> {
public:
  void start() override { ItemBonus::ShowMoney(world(), keys::read(world().service<Prefs>(), keys::Money)); }
};

// Grows a panel into place each time it is shown.
class PopIn : public ComponentOf<PopIn> {
public:
  void on_activate() override {
    transform().set_local_scale({0.86f, 0.86f, 1.f});
    world().tweens().scale(transform(), {1.f, 1.f, 1.f}, 0.22f).ease(Ease::OutBack);
  }
};

// --- Building blocks ------------------------------------------------------------------------------

ui::Image& sprite_at(World& w, const std::string& name, Entity& parent, Vec2 anchor, Vec2 at, Vec2 size,
                     const char* art, float degrees = 0.f) {
  Entity& e = element(w, name, parent, anchor, at, size);
  if (degrees != 0.f) e.transform().set_local_rotation(euler_z(degrees));
  ui::Image& img = picture(w, e, art);
  img.preserve_aspect = true;
  return img;
}

// A plated button whose action is wired by a component at run time.
ui::Button& plain_button(World& w, const std::string& name, Entity& parent, Vec2 anchor, Vec2 at, Vec2 size,
                         const char* plate, const char* icon) {
  Entity& e = element(w, name, parent, anchor, at, size);
  picture(w, e, plate, true);
  auto& b = e.add<ui::Button>();
  const float side = std::min(size.x, size.y) * 0.62f;
  picture(w, element(w, "Icon", e, {0.5f, 0.5f}, {0.f, 0.f}, {side, side}), icon);
  return b;
}

// A bar across the top or (turned over) the bottom of the screen.
Entity& bar(World& w, const std::string& name, Entity& canvas, bool top, float height) {
  Entity& e = element(w, name, canvas, {0.5f, top ? 1.f : 0.f}, {0.f, 0.f}, {720.f, height}, {0.5f, top ? 1.f : 0.f});
  e.get<ui::LayoutBox>()->set_anchors({0.f, top ? 1.f : 0.f}, {1.f, top ? 1.f : 0.f});
  e.get<ui::LayoutBox>()->extra_size = {0.f, height};
  // The picture reaches past the bar's inner edge by the room left for the edge's glow.
  constexpr float kGlow = 20.f;
  Entity& plate = ui::create_element(w, "Plate", e);
  if (top) {
    plate.get<ui::LayoutBox>()->stretch(0.f, -kGlow, 0.f, 0.f);
  } else {
    plate.get<ui::LayoutBox>()->stretch(0.f, 0.f, 0.f, -kGlow);
    plate.transform().set_local_scale({1.f, -1.f, 1.f});
  }
  picture(w, plate, "map_bar", true);  // takes presses, so the map under it does not
  return e;
}

// --- The map's content ----------------------------------------------------------------------------

void decorate(World& w, Entity& content) {
  Entity& decor = ui::create_element(w, "Decor", content);
  decor.get<ui::LayoutBox>()->stretch();
  const Vec2 bottom{0.5f, 0.f};
  // Nebula clouds drifting behind the path.
  for (int k = 0; k * 6 < kMapLevels + 2; ++k) {
    const float y = kBottomRoom + kStep * 6.f * static_cast<float>(k) + 120.f * scatter(k, 1);
    const float x = (scatter(k, 2) - 0.5f) * 360.f;
    ui::Image& cloud = sprite_at(w, "Cloud", decor, bottom, {x, y}, {620.f, 420.f},
                                 k % 2 ? "nebula_wisp_1" : "nebula_wisp_0", (scatter(k, 3) - 0.5f) * 40.f);
    cloud.color = Color::white().with_alpha(0.4f);
    cloud.preserve_aspect = false;
    cloud.material = Material::make(nullptr, BlendMode::Additive);  // clouds glow, they do not shade
  }
  // Planets on the side away from the path.
  const Color tints[] = {Color::white(), Color::hex(0xffb8e8), Color::hex(0xb8ffd8), Color::hex(0xffd8a8),
                         Color::hex(0xc8c0ff)};
  for (int k = 0, i = 3; i < kMapLevels - 2; i += 9, ++k) {
    const Vec2 at = button_at(i);
    const float side = at.x > 0.f ? -1.f : 1.f;
    const float size = 150.f + 110.f * scatter(k, 4);
    ui::Image& planet = sprite_at(w, "Planet", decor, bottom, {side * (245.f + 30.f * scatter(k, 5)), at.y + 40.f},
                                  {size, size}, "planet", scatter(k, 6) * 360.f);
    planet.color = tints[k % 5];
  }
  // Rocks and twinkles scattered between the levels.
  for (int k = 0; k < 26; ++k) {
    int i = static_cast<int>(scatter(k, 7) * (kMapLevels - 1));
    if (i % 9 >= 2 && i % 9 <= 4) i = (i + 3) % kMapLevels;  // clear of the planets
    const Vec2 at = button_at(i);
    const float side = at.x > 0.f ? -1.f : 1.f;
    const float size = 34.f + 40.f * scatter(k, 8);
    const char* rock = k % 3 == 0 ? "asteroid_0" : k % 3 == 1 ? "asteroid_1" : "asteroid_2";
    sprite_at(w, "Rock", decor, bottom, {side * (150.f + 160.f * scatter(k, 9)), at.y + 80.f * scatter(k, 10)},
              {size, size}, rock, scatter(k, 11) * 360.f);
  }
  for (int k = 0; k < 70; ++k) {
    const float y = kBottomRoom - 150.f + (kContentHeight - kBottomRoom) * scatter(k, 12);
    const float size = 14.f + 26.f * scatter(k, 13) * scatter(k, 13);
    ui::Image& star = sprite_at(w, "Twinkle", decor, bottom, {(scatter(k, 14) - 0.5f) * 680.f, y}, {size, size},
                                k % 3 == 0 ? "star_small_1" : "star_small_0");
    star.color = Color::white().with_alpha(0.5f + 0.5f * scatter(k, 15));
  }
  // Sector names, every ten levels, on the side away from the path.
  for (int s = 0; s * 10 < kMapLevels; ++s) {
    const Vec2 at = button_at(s * 10);
    const float side = at.x > 0.f ? -1.f : 1.f;
    ui::Text& name = text_at(w, "Sector", decor, bottom, {side * 200.f, at.y - 56.f}, {260.f, 34.f},
                             "SECTOR " + std::to_string(s + 1), 22.f, kCaption.with_alpha(0.75f), Align::Centre, true);
    text_at(w, "Range", name.entity(), {0.5f, 0.5f}, {0.f, -26.f}, {260.f, 26.f},
            "LEVELS " + std::to_string(s * 10 + 1) + "-" + std::to_string(s * 10 + 10), 16.f, kCaption.with_alpha(0.5f),
            Align::Centre);
  }
  // The far end of the map: what waits beyond the last level.
  const float goal_y = kGoalY;
  ui::Image& halo = sprite_at(w, "GoalRing", decor, bottom, {0.f, goal_y}, {230.f, 230.f}, "map_ring_boss");
  halo.color = Color::hex(0xffd35a);
  halo.entity().add<rotate>().speed = -12;
  sprite_at(w, "Goal", decor, bottom, {0.f, goal_y}, {150.f, 150.f}, "planet").color = Color::hex(0xffe0a0);
  text_at(w, "GoalName", decor, bottom, {0.f, goal_y - 132.f}, {400.f, 34.f}, "THE GALAXY'S EDGE", 24.f, kGold,
          Align::Centre, true);
}

// The dots of the path from level i - 1 to level i, made into images that button i owns.
void path_into(World& w, Entity& path, int i, std::vector<Ref<ui::Image>>& out) {
  if (i <= 0) return;
  // Arc length along the segment, finely sampled.
  constexpr int kSamples = 48;
  Vec2 pts[kSamples + 1];
  float len[kSamples + 1];
  len[0] = 0.f;
  for (int s = 0; s <= kSamples; ++s) {
    pts[s] = path_point(i - 1, static_cast<float>(s) / kSamples);
    if (s > 0) len[s] = len[s - 1] + glm::length(pts[s] - pts[s - 1]);
  }
  const float total = len[kSamples];
  const float usable = total - 2.f * kClearOfButton;
  if (usable <= 0.f) return;
  const int dots = std::max(1, static_cast<int>(std::floor(usable / kDotGap)) + 1);
  const float gap = dots > 1 ? usable / static_cast<float>(dots - 1) : 0.f;
  for (int d = 0; d < dots; ++d) {
    const float at = kClearOfButton + (dots > 1 ? gap * static_cast<float>(d) : usable * 0.5f);
    int s = 1;
    while (s < kSamples && len[s] < at) ++s;
    const float t = (at - len[s - 1]) / std::max(1e-4f, len[s] - len[s - 1]);
    const Vec2 p = pts[s - 1] + (pts[s] - pts[s - 1]) * t;
    Entity& dot = element(w, "Dot", path, {0.5f, 0.f}, p, {15.f, 15.f});
    out.emplace_back(&picture(w, dot, "map_line_lock"));
  }
}

void level_button(World& w, Entity& levels, Entity& path, int i) {
  const Vec2 at = button_at(i);
  const int level = i + 1;
  Entity& b = element(w, "Level " + std::to_string(level), levels, {0.5f, 0.f}, at, {130.f, 130.f});
  picture(w, b, "map_lock", true);
  b.add<ui::Button>();
  ItemLevelCs& item = b.add<ItemLevelCs>();
  path_into(w, path, i, item.Line);

  ui::Image& ring = sprite_at(w, "Ring", b, {0.5f, 0.5f}, {0.f, 0.f}, {170.f, 170.f}, "map_ring_current");
  ring.entity().add<rotate>().speed = 36;
  ring.entity().set_active(false);
  item.Rotate = &ring;

  // Boss levels that keep their number show it on a plate under the emblem.
  const float number_y = LevelController::is_boss_image(level) && !ItemLevelCs::hides_label(level) ? -40.f : 0.f;
  Entity& box = element(w, "Box", b, {0.5f, 0.5f}, {0.f, number_y}, {76.f, 50.f});
  picture(w, box, "map_box");
  item.box = &box;
  ui::Text& number = text_at(w, "Number", b, {0.5f, 0.5f}, {0.f, number_y}, {100.f, 50.f}, std::to_string(level), 34.f,
                             kInk, Align::Centre, true);
  item.Content = &number;
  item.text = &number.entity();

  // Under the badge; under the plate, for the boss levels that show one.
  const float drop = number_y < 0.f ? 26.f : 0.f;
  const Vec2 star_at[3] = {{-40.f, -60.f - drop}, {0.f, -70.f - drop}, {40.f, -60.f - drop}};
  const float star_turn[3] = {18.f, 0.f, -18.f};
  for (int k = 0; k < 3; ++k) {
    ui::Image& star = sprite_at(w, "Star" + std::to_string(k + 1), b, {0.5f, 0.5f}, star_at[k], {36.f, 36.f},
                                "map_star_off", star_turn[k]);
    star.entity().set_active(false);
    item.Stars.emplace_back(&star);
  }
}

void build_levels(World& w, Entity& content) {
  ArtLibrary& art = w.service<ArtLibrary>();
  Entity& path = ui::create_element(w, "Path", content);
  path.get<ui::LayoutBox>()->stretch();
  Entity& levels = ui::create_element(w, "Levels", content);
  levels.get<ui::LayoutBox>()->stretch();
  for (int i = 0; i < kMapLevels; ++i) level_button(w, levels, path, i);

  LevelController& lc = levels.add<LevelController>();
  lc.HaveGroup = false;
  lc.StarOn = art.sprite("map_star_on");
  lc.StarOff = art.sprite("map_star_off");
  lc.lvlock = art.sprite("map_lock");
  lc.Lvopen = art.sprite("map_open");
  lc.lvboss = art.sprite("map_boss");
  lc.lvcurrent = art.sprite("map_current");
  lc.RotateCur = art.sprite("map_ring_current");
  lc.RotateBoss = art.sprite("map_ring_boss");
  lc.LineLock = art.sprite("map_line_lock");
  lc.LineUnLock = art.sprite("map_line_unlock");

  // The current-level marker: the ship, hovering. It waits at the far end until a level takes
  // it, and stays there once every level is won.
  // Anchored at the middle: once on a button, its anchored position is from the button's centre.
  Entity& marker =
      element(w, "planelv", content, {0.5f, 0.5f}, {0.f, kGoalY - kContentHeight * 0.5f - 80.f}, {20.f, 20.f});
  Entity& ship = element(w, "Ship", marker, {0.5f, 0.5f}, {0.f, 22.f}, {120.f, 136.f});
  picture(w, ship, "ship").preserve_aspect = true;
  w.tweens()
      .move(ship.transform(), {0.f, 34.f, 0.f}, 0.9f, true)
      .ease(Ease::InOutQuad)
      .loops(-1, LoopType::BackAndForth);
}

// --- The shop -------------------------------------------------------------------------------------

// One card of the shop; the panel's stack gives it its place.
void offer(World& w, Entity& panel, const offers::Offer& o) {
  const Vec2 left{0.f, 0.5f}, right{1.f, 0.5f};
  Entity& card = element(w, o.card, panel, {0.5f, 0.5f}, {0.f, 0.f}, {540.f, 170.f});
  picture(w, card, "offer_card");
  ItemBonus& bonus = card.add<ItemBonus>();
  bonus._typeItem = static_cast<ItemBonus::TypeItem>(o.type);
  Entity& plate = element(w, "IconPlate", card, left, {86.f, 0.f}, {116.f, 116.f});
  picture(w, plate, o.plate);
  picture(w, element(w, "Icon", plate, {0.5f, 0.5f}, {0.f, 0.f}, {76.f, 76.f}), o.icon);
  auto left_text = [&](const char* name, Vec2 at, Vec2 size, const std::string& s, float font, Color c,
                       bool bold) -> ui::Text& {
    ui::Text& t = text_at(w, name, card, left, at, size, s, font, c, Align::Left, bold);
    t.entity().get<ui::LayoutBox>()->pivot = {0.f, 0.5f};
    return t;
  };
  left_text("Title", {166.f, 44.f}, {200.f, 40.f}, o.title, 30.f, kInk, true);
  left_text("Blurb", {166.f, 6.f}, {200.f, 30.f}, o.blurb, 19.f, kCaption, false);
  left_text("OwnedCaption", {166.f, -40.f}, {90.f, 30.f}, o.count_word, 19.f, kCaption, false);
  bonus.TxtSumItem = &left_text("Owned", {254.f, -40.f}, {100.f, 34.f}, "0", 27.f, kGold, true);
  ui::Button& buy = button(w, o.buy, card, right, {-98.f, 0.f}, {172.f, 84.f}, "button_green_medium", bonus,
                           o.operation, "icon_coin", std::to_string(o.price).c_str());
  bonus.TxtCost = buy.entity().find_child("Caption")->get<ui::Text>();
  bonus.BtnBuy = &buy;
}

Entity& build_shop(World& w, Entity& canvas) {
  Entity& shop = ui::create_element(w, "ShopPanel", canvas);
  shop.get<ui::LayoutBox>()->stretch();
  ui::Popup& popup = shop.add<ui::Popup>();
  backdrop(w, shop);
  const Vec2 centre{0.5f, 0.5f};
  // The panel is as tall as its cards and the close button, a column under the title ribbon. Its
  // top stays kShopTop under the screen's top, clear of the top bar drawn over the shop, so more
  // cards make it reach further down.
  Entity& panel = element(w, "Panel", shop, {0.5f, 1.f}, {0.f, 0.f}, {600.f, 0.f});
  picture(w, panel, "panel", true);
  panel.add<PopIn>();
  ui::Stack& column = panel_column(panel, 112.f, 20.f, 38.f);  // 112: the ribbon and the panel's lighter top
  Entity& ribbon = element(w, "Title", panel, {0.5f, 1.f}, {0.f, 0.f}, {460.f, 96.f});
  picture(w, ribbon, "panel_header");
  label(ribbon, "ITEM SHOP", 40.f, kInk, Align::Centre, true);
  for (const offers::Offer& o : offers::kOffers) offer(w, panel, o);
  button(w, "CloseShop", panel, centre, {0.f, 0.f}, {260.f, 80.f}, "button_magenta_medium", popup, "Hide", nullptr,
         "CLOSE");
  column.arrange();
  panel.get<ui::LayoutBox>()->set_anchored_position({0.f, -(kShopTop + column.length() * 0.5f)});
  shop.set_active(false);
  return shop;
}

// --- The ending -----------------------------------------------------------------------------------

// The campaign's ending over the whole map: the far end reached, the totals, the credits, and
// the way back. Hidden until played.
EndingRoll& build_ending(World& w, Entity& canvas) {
  // The holder has no box of its own (it fills the canvas) and draws nothing; its screen does.
  Entity& holder = w.create("Ending", &canvas.transform());
  EndingRoll& roll = holder.add<EndingRoll>();
  Entity& screen = ui::create_element(w, "Screen", holder);
  screen.get<ui::LayoutBox>()->stretch();
  roll.screen = &screen;
  Entity& dim = element(w, "Backdrop", screen, {0.5f, 0.5f}, {0.f, 0.f}, {2400.f, 4200.f});
  ui::Image& night = dim.add<ui::Image>();
  night.color = Color::hex(0x02030a, 0.97f);  // the map must not show through
  night.catches_pointer = true;
  const Vec2 centre{0.5f, 0.5f};
  auto part = [&](Entity& e) -> Entity& {
    roll.parts.emplace_back(&e);
    return e;
  };

  // The far end of the map, reached: the golden world with its ring, the ship before it.
  Entity& goal = part(element(w, "Goal", screen, centre, {0.f, 300.f}, {300.f, 300.f}));
  ui::Image& halo = sprite_at(w, "Ring", goal, centre, {0.f, 0.f}, {300.f, 300.f}, "map_ring_boss");
  halo.color = kGold;
  halo.entity().add<rotate>().speed = -12;
  sprite_at(w, "World", goal, centre, {0.f, 0.f}, {196.f, 196.f}, "planet").color = Color::hex(0xffe0a0);
  Entity& ship = element(w, "Ship", goal, centre, {0.f, -150.f}, {110.f, 124.f});
  picture(w, ship, "ship").preserve_aspect = true;
  w.tweens()
      .move(ship.transform(), {0.f, -130.f, 0.f}, 1.1f, true)
      .ease(Ease::InOutQuad)
      .loops(-1, LoopType::BackAndForth);

  Entity& title = part(element(w, "Titles", screen, centre, {0.f, 520.f}, {680.f, 120.f}));
  text_at(w, "Title", title, centre, {0.f, 22.f}, {680.f, 60.f}, "THE GALAXY'S EDGE", 50.f, kGold, Align::Centre, true);
  text_at(w, "Subtitle", title, centre, {0.f, -34.f}, {680.f, 40.f}, "ALL 60 LEVELS WON", 28.f, kCaption, Align::Centre,
          true);

  // The totals, on a panel.
  Entity& totals = part(element(w, "Totals", screen, centre, {0.f, -10.f}, {540.f, 230.f}));
  picture(w, totals, "offer_card");
  const char* captions[3] = {"STARS", "COINS", "SCORE"};
  const char* icons[3] = {"map_star_on", "icon_coin", "icon_trophy"};
  Ref<ui::Text>* values[3] = {&roll.stars, &roll.coins, &roll.score};
  for (int k = 0; k < 3; ++k) {
    const float y = 62.f - 62.f * static_cast<float>(k);
    picture(w, element(w, "Icon", totals, centre, {-200.f, y}, {44.f, 44.f}), icons[k]);
    ui::Text& caption =
        text_at(w, captions[k], totals, centre, {-164.f, y}, {200.f, 40.f}, captions[k], 26.f, kCaption, Align::Left);
    caption.entity().get<ui::LayoutBox>()->pivot = {0.f, 0.5f};
    ui::Text& value = text_at(w, std::string(captions[k]) + "Total", totals, centre, {216.f, y}, {260.f, 44.f}, "0",
                              34.f, k == 1 ? kGold : kInk, Align::Right, true);
    value.entity().get<ui::LayoutBox>()->pivot = {1.f, 0.5f};
    *values[k] = &value;
  }

  // The credits, rising a little once the rest is in.
  Entity& credits = part(element(w, "Credits", screen, centre, {0.f, -330.f}, {680.f, 200.f}));
  const char* lines[] = {"A STARDRIFT VOYAGE", "Made by the Stardrift developers",
                         "Art drawn from shapes, sounds and music synthesised", "Type: DejaVu Sans",
                         "Thank you for playing"};
  for (int k = 0; k < 5; ++k)
    text_at(w, "Line", credits, centre, {0.f, 76.f - 38.f * static_cast<float>(k)}, {680.f, 34.f}, lines[k],
            k == 0 ? 26.f : 22.f, k == 0 || k == 4 ? kGold : kInk.with_alpha(0.85f), Align::Centre, k == 0 || k == 4);
  roll.credits = &credits;

  // The way back, on show from the start.
  button(w, "EndingDone", screen, {0.5f, 0.f}, {0.f, 110.f}, {420.f, 96.f}, "button_green_large", roll, "Close",
         "icon_home", "BACK TO THE MAP");
  screen.set_active(false);
  return roll;
}

}  // namespace

void build_map_scene(World& w) {
  Entity& cam = w.create("Main Camera");
  cam.transform().set_position({0.f, 0.f, -10.f});
  cam.add<Camera>();

  Entity& sound = w.create("ManagerSound");
  ManagerSound& manager = sound.add<ManagerSound>();
  Entity& click = w.create("SoundBtn", &sound.transform());
  AudioSource& click_source = click.add<AudioSource>();
  click_source.clip = sound_clip(w, "button");
  click_source.bus = Bus::Interface;
  manager.SoundBtn = &click;
  install_interface_sounds(manager);
  w.service<Soundtrack>().play(w, Theme::Menu);

  Entity& canvas = w.create("Canvas");
  canvas.add<ui::Canvas>();
  canvas.add<ui::LayoutBox>();

  // The star chart behind the map, moved by the scroll view.
  Entity& bg = ui::create_element(w, "Background", canvas);
  bg.get<ui::LayoutBox>()->stretch();
  ui::Image& sky = bg.add<ui::Image>();
  sky.catches_pointer = false;
  sky.sprite = Sprite::from_texture(w.service<ArtLibrary>().repeating_texture("map_background"));  // so offsets wrap
  sky.material = std::make_shared<Material>();
  sky.material->texture_scale = {1.f, (1280.f / 720.f) * 0.5f};  // square texels on the 9:16 canvas
  ScrollLevel& follow = bg.add<ScrollLevel>();
  follow.IMG = &sky;

  // The scroll view over the whole screen; the bars lie on top of it.
  Entity& view = ui::create_element(w, "MapView", canvas);
  view.get<ui::LayoutBox>()->stretch();
  view.add<ui::Image>().color = Color{0.f, 0.f, 0.f, 0.f};  // catches drags on empty sky
  ui::ScrollView& scroll = view.add<ui::ScrollView>();
  scroll.movement_type = ui::MovementType::Elastic;
  scroll.scroll_sensitivity = 110.f;
  Entity& content = ui::create_element(w, "Content", view);
  auto& crt = *content.get<ui::LayoutBox>();
  crt.set_anchors({0.f, 0.f}, {1.f, 0.f});
  crt.pivot = {0.5f, 0.f};
  crt.extra_size = {0.f, kContentHeight};
  scroll.content = &crt;
  follow.Scroll = &scroll;
  scroll.on_value_changed.add_call(follow, "ScrollBG");
  view.add<FocusCurrentLevel>().scroll = &scroll;

  decorate(w, content);
  build_levels(w, content);

  // The bottom bar: what the player owns, and the shop. Each badge looks like a button, so it is
  // one: it opens the shop, where more of its item is bought. Its count sits inside the plate's
  // frame, under an icon raised to make room.
  Entity& bottom = bar(w, "BottomBar", canvas, false, 150.f);
  ui::Button* badges[offers::kCount] = {};
  for (std::size_t k = 0; k < offers::kCount; ++k) {
    const offers::Offer& o = offers::kOffers[k];
    Entity& chip = element(w, "Owned" + std::to_string(k), bottom, {0.f, 0.5f},
                           {68.f + 112.f * static_cast<float>(k), -8.f}, {92.f, 92.f});
    picture(w, chip, o.plate, true);
    badges[k] = &chip.add<ui::Button>();
    picture(w, element(w, "Icon", chip, {0.5f, 0.5f}, {0.f, 11.f}, {48.f, 48.f}), o.icon);
    OwnedCount& count = chip.add<OwnedCount>();
    count.key = std::string(o.key.name);
    count.most = o.shows_most ? o.most : 0;
    count.label =
        &text_at(w, "Count", chip, {0.5f, 0.f}, {0.f, 21.f}, {72.f, 26.f}, "0", 21.f, kInk, Align::Centre, true);
  }
  Entity& shop = build_shop(w, canvas);
  for (ui::Button* badge : badges)
    if (badge) badge->on_click.add_call(*shop.get<ui::Popup>(), "Show");
  button(w, "Shop", bottom, {1.f, 0.5f}, {-134.f, -8.f}, {224.f, 88.f}, "button_green_medium", *shop.get<ui::Popup>(),
         "Show", "icon_shop", "SHOP");

  // The top bar, over the shop too, so the balance stays in sight while buying.
  Entity& top = bar(w, "TopBar", canvas, true, 150.f);
  ui::Button& back =
      plain_button(w, "Back", top, {0.f, 0.5f}, {64.f, 8.f}, {88.f, 88.f}, "button_cyan_small", "icon_back");
  text_at(w, "Title", top, {0.5f, 0.5f}, {0.f, 26.f}, {360.f, 50.f}, "STAR MAP", 40.f, kInk, Align::Centre, true);
  Entity& total = element(w, "Stars", top, {0.5f, 0.5f}, {0.f, -20.f}, {200.f, 34.f});
  picture(w, element(w, "Icon", total, {0.f, 0.5f}, {14.f, 0.f}, {30.f, 30.f}), "map_star_on");
  ui::Text& won =
      text_at(w, "Count", total, {0.f, 0.5f}, {36.f, 0.f}, {170.f, 34.f}, "0 / 180", 24.f, kGold, Align::Left, true);
  won.entity().get<ui::LayoutBox>()->pivot = {0.f, 0.5f};
  total.add<StarTotal>().label = &won;
  Entity& coins = element(w, "Coins", top, {1.f, 0.5f}, {-112.f, 8.f}, {196.f, 66.f});
  picture(w, coins, "map_pill");
  picture(w, element(w, "Icon", coins, {0.f, 0.5f}, {34.f, 0.f}, {48.f, 48.f}), "icon_coin");
  ui::Text& money =
      text_at(w, "money", coins, {1.f, 0.5f}, {-18.f, 0.f}, {130.f, 44.f}, "0", 30.f, kGold, Align::Right, true);
  money.entity().get<ui::LayoutBox>()->pivot = {1.f, 0.5f};
  money.entity().add<MoneyOnOpen>();
  // The difficulty a level started from here plays at, on a tab that hangs from the bar's notch:
  // a dark face (the map scrolls under it and must not show through) in the number plate's frame.
  Entity& tab = element(w, "Difficulty", top, {0.5f, 0.f}, {0.f, -28.f}, {164.f, 36.f});
  ui::Image& face = tab.add<ui::Image>();
  face.color = Color::hex(0x060a1c, 0.94f);
  face.catches_pointer = false;
  Entity& frame = element(w, "Frame", tab, {0.5f, 0.5f}, {0.f, 0.f}, {172.f, 44.f});
  rounded_frame(w, frame);
  // In the colour of its button on the settings panel.
  const Difficulty playing = chosen_difficulty(w);
  const Color tone = playing == Difficulty::Relaxed ? Color::hex(0x8dffb8)
                     : playing == Difficulty::Hard  ? kDanger
                                                    : kCaption;
  text_at(w, "Label", tab, {0.5f, 0.5f}, {0.f, 0.f}, {164.f, 36.f}, difficulty_label(playing), 19.f, tone,
          Align::Centre, true);

  // The campaign's ending: after a win of the last level, and again from the far end of the map
  // once every level is won.
  EndingRoll& ending = build_ending(w, canvas);
  if (keys::read(w.service<Prefs>(), keys::MaxLevel) > kMapLevels) {
    // Beside the last level, on the side away from it.
    Entity& goal = *content.find_child("Decor");
    const Vec2 last = button_at(kMapLevels - 1);
    button(w, "WatchEnding", goal, {0.5f, 0.f}, {last.x > 0.f ? -150.f : 150.f, last.y}, {270.f, 70.f},
           "button_amber_medium", ending, "Play", "icon_play", "THE ENDING");
  }
  if (w.service<CampaignEnding>().take()) ending.Play();

  toast_plate(w, canvas, 170.f);  // over the bottom bar's edge, clear of the shop's buttons

  ControlMapLevelBtnCs& controls = canvas.add<ControlMapLevelBtnCs>();
  controls.BtnBack = &back;
  controls.shop = shop.get<ui::Popup>();
}

void register_map_scene(World& w) { w.register_scene(kMapScene, build_map_scene); }

}  // namespace sd::content
