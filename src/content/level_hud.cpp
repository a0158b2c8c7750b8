#include "content/level_hud.hpp"

#include <algorithm>
#include <string>

#include "content/level_scene.hpp"
#include "content/level_templates.hpp"
#include "content/looks.hpp"
#include "content/ui_kit.hpp"
#include "frontend/hud.hpp"
#include "frontend/pause.hpp"
#include "platform/app/app.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/ui.hpp"
#include "play/boss_banner.hpp"
#include "play/gameplay_controller.hpp"
#include "play/popups.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"
#include "player/ultimate.hpp"
#include "scenery/effects.hpp"
#include "words/offers.hpp"
#include "words/pref_keys.hpp"

namespace sd::content {
namespace {

// Keeps the last level score seen, for the report after the ship (and its score) is gone.
class ScoreKeeper : public ComponentOf<ScoreKeeper> {
public:
  // Holds the score as of the last update that found a ship, and 0 if none was ever found.
  int last = 0;
  // With no ship the value is left alone rather than cleared: if the last update with a ship saw
  // 1200, `last` stays 1200 after the ship is gone.
  void update() override {
    if (const PlayerCs* pc = PlayerCs::Ins.get()) last = pc->ScorePlayer;
  }
  // Prefers the live score, so points gained after this frame's update still count; the kept value
  // only stands in when there is no ship.
  int score() const {
    const PlayerCs* pc = PlayerCs::Ins.get();
    return pc ? pc->ScorePlayer : last;
  }
};

// Keeps the ship off the HUD's shield and ultimate buttons: each frame (the view may change size)
// their rectangles, from view pixels to world units and grown by the ship's half size, become the
// ship's keep-out rectangles, so neither its drag nor its keys bring it over a button.
class ButtonClearance : public ComponentOf<ButtonClearance> {
public:
  // How far the ship's look reaches from its centre: its wings, and below it its engines (the
  // flame under them may brush a button's top edge). The start lane, y -3.4, stays free.
  static constexpr Vec2 kShipHalf{0.47f, 0.42f};
  Ref<Entity> buttons[2];

  void update() override {
    PlayerCs* ship = PlayerCs::Ins.get();
    const Camera* cam = Camera::main();
    const Screen* screen = world().find_service<Screen>();
    if (!ship || !cam || !screen || screen->width <= 0 || screen->height <= 0) return;
    const float hw = cam->half_width(), hh = cam->half_height();
    const float sx = 2.f * hw / static_cast<float>(screen->width), sy = 2.f * hh / static_cast<float>(screen->height);
    for (int k = 0; k < 2; ++k) {
      Boundary& out = ship->keep_out[k];
      out = Boundary{};
      const Entity* b = buttons[k].get();
      const ui::LayoutBox* box = b && b->active_in_tree() ? b->get<ui::LayoutBox>() : nullptr;
      if (!box) continue;
      const ui::Rect px = box->pixel_box();  // view pixels, from the top left corner down
      out = {px.min.x * sx - hw - kShipHalf.x, px.max.x * sx - hw + kShipHalf.x, hh - px.max.y * sy - kShipHalf.y,
             hh - px.min.y * sy + kShipHalf.y};
    }
  }
};

std::shared_ptr<AnimatorController> ship_states() {
  auto c = std::make_shared<AnimatorController>();
  AnimationState normal;
  normal.name = "player";
  AnimationState hit;  // blinks while the ship cannot be hit
  hit.name = "player1";
  hit.tint = {{0.f, Color::white()}, {0.12f, Color::white().with_alpha(0.25f)}, {0.24f, Color::white()}};
  c->states = {normal, hit};
  c->default_state = "player";
  return c;
}

// Binds one key and one pad button to an entity. The second key slot gets Key::Count, the end
// value of the enum, as there is no second key. The entity can still take the focus; `keys_for`
// adds the hint that prevents it.
void shortcut(Entity& e, Key key, PadButton pad) {
  ui::Shortcut& s = e.add<ui::Shortcut>();
  s.keys = {key, Key::Count};
  s.pad = pad;
}

// A HUD button pressed by its own keys and kept out of the focus.
void keys_for(Entity& e, Key key, PadButton pad) {
  shortcut(e, key, pad);
  e.add<ui::NavigationHint>().skip = true;
}

}  // namespace

void make_hud_templates(World& w, LevelTemplates& out) {
  out.ExplosionPlayer = &effect_template(w, "ExplosionPlayer", "explosion", 45, 0.6f, 1.2f);
  out.ExplosionLost = &effect_template(w, "ExplosionLost", "explosion", 45, 0.9f, 2.6f);
  out.ShieldSpark = &effect_template(w, "ShieldSpark", "cancel", 45, 0.3f, 1.f);
  out.UltimateWave = &effect_template(w, "UltimateWave", "cancel", 45, 0.7f, 1.f);
}

// Adds the health panel to a ship that is already built and returns it, so that `build_level_hud`
// can bind its widgets to it. The panel's bar, labels and loss popup are still unbound on return.
healthBar& build_ship_health(World& w, Entity& ship, const LevelTemplates& templates) {
  Animator* anim = ship.get<Animator>();
  // An animator or controller the ship already has is kept; the blinking states are supplied only
  // where the controller is missing.
  if (!anim) anim = &ship.add<Animator>();
  if (!anim->controller) anim->controller = ship_states();

  healthBar& hb = ship.add<healthBar>();
  hb.animator = anim;
  hb.player = &ship;
  hb.ExplosionDinhDan = templates.ExplosionDinhDan;
  hb.ExplosionPlayer = templates.ExplosionPlayer;
  hb.ExplosionLost = templates.ExplosionLost;

  // The collider that collects heal pickups, unless the ship brings its own.
  if (!ship.find_child("Eat")) {
    // A child with its own collider gives pickups a reach separate from the ship's body. It sits
    // on the Ship layer because pickups collide only with that layer and the Area layer; on
    // another layer nothing would be collected.
    Entity& eat = w.create("Eat", &ship.transform());
    eat.tag = "Eat";
    eat.layer = layers::Ship;
    auto& reach = eat.add<CircleCollider>();
    reach.radius = 0.42f;
    reach.is_trigger = true;
  }

  // The shield bubble, hidden until a shield is used.
  Entity& bubble = w.create("Baoveobj", &ship.transform());
  // The Ship layer makes the bubble meet enemies, enemy bullets and pickups, but not the player's
  // own shots, which can leave through it. Its radius of 0.62 encloses the pickup reach of 0.42
  // made above.
  bubble.layer = layers::Ship;
  give_look(bubble, "shield", 22);
  auto& dome = bubble.add<CircleCollider>();
  dome.radius = 0.62f;
  dome.is_trigger = true;
  bubble.add<Protect>().explosion_Dan = templates.ShieldSpark;
  hb.Baoveobj = &bubble;
  return hb;
}

void build_level_hud(World& w, healthBar& hb, GamePlayController& gc, const LevelTemplates& templates) {
  using ui::Align;
  // --- In play -----------------------------------------------------------------------------------
  Entity& hud = w.create("HUD");
  hud.add<ui::Canvas>().sort_order = 5;
  hud.add<ui::LayoutBox>();
  const Vec2 top_left{0.f, 1.f}, top_right{1.f, 1.f}, bottom_left{0.f, 0.f}, bottom_right{1.f, 0.f};

  Entity& bar = element(w, "HealthBar", hud, top_left, {22.f, -26.f}, {320.f, 44.f}, {0.f, 1.f});
  picture(w, bar, "bar_frame");
  Entity& fill = ui::create_element(w, "Fill", bar);
  fill.get<ui::LayoutBox>()->stretch(9.f, 9.f, 9.f, 9.f);
  auto& fill_image = picture(w, fill, "bar_fill");
  fill_image.fit = ui::ImageFit::Fill;
  fill_image.fill_method = ui::FillMethod::Horizontal;
  hb.Bar = &bar;

  // Under the bar: the level number, or in endless mode the mode and the wave.
  const bool endless = keys::read(w.service<Prefs>(), keys::EL) != 0;
  auto top_left_text = [&](const char* name, Vec2 at, Vec2 size, const std::string& text, float font, Color color,
                           bool bold) -> ui::Text& {
    ui::Text& t = text_at(w, name, hud, top_left, at, size, text, font, color, Align::Left, bold);
    t.entity().get<ui::LayoutBox>()->pivot = {0.f, 1.f};
    return t;
  };
  WaveCounter* waves = nullptr;
  if (endless) {
    top_left_text("ModeCaption", {30.f, -78.f}, {150.f, 34.f}, "ENDLESS", 22.f, kGold, true);
    top_left_text("LevelCaption", {162.f, -78.f}, {90.f, 34.f}, "WAVE", 22.f, kCaption, false);
    ui::Text& wave = top_left_text("Level", {242.f, -74.f}, {120.f, 40.f}, "0", 30.f, kInk, true);
    // The panel's `level` stays unbound here, so its level number never covers the wave.
    waves = &w.create("WaveCounter", &hud.transform()).add<WaveCounter>();
    waves->label = &wave;
  } else {
    top_left_text("LevelCaption", {30.f, -78.f}, {110.f, 34.f}, "LEVEL", 22.f, kCaption, false);
    hb.level = &top_left_text("Level", {112.f, -74.f}, {60.f, 40.f}, "1", 30.f, kInk, true);
    // Beside it the wave in play of the script's waves, lined up with the endless row's WAVE.
    top_left_text("WaveCaption", {168.f, -78.f}, {84.f, 34.f}, "WAVE", 22.f, kCaption, false);
    WaveProgress& progress = w.create("WaveProgress", &hud.transform()).add<WaveProgress>();
    progress.label = &top_left_text("Wave", {246.f, -74.f}, {110.f, 40.f}, "", 30.f, kInk, true);
  }

  // The health as a number beside the bar.
  HealthNumber& health = w.create("HealthNumber", &hud.transform()).add<HealthNumber>();
  health.label = &top_left_text("Health", {352.f, -28.f}, {84.f, 40.f}, "", 30.f, kInk, true);

  text_at(w, "ScoreCaption", hud, top_right, {-112.f, -24.f}, {240.f, 30.f}, "SCORE", 22.f, kCaption, Align::Right)
      .entity()
      .get<ui::LayoutBox>()
      ->pivot = {1.f, 1.f};
  ui::Text& score =
      text_at(w, "Score", hud, top_right, {-112.f, -52.f}, {300.f, 48.f}, "0", 40.f, kInk, Align::Right, true);
  score.entity().get<ui::LayoutBox>()->pivot = {1.f, 1.f};
  hb.ScorePlayer = &score;

  // The buttons, hidden together when the win popup opens.
  Entity& controls = ui::create_element(w, "Controls", hud);
  controls.get<ui::LayoutBox>()->stretch();
  gc.youwon = &controls;

  // The pause screen's component, on its own entity so that it hears the back key all along.
  Pause& pause = w.create("PauseScreen").add<Pause>();
  ui::Button& pause_button = button(w, "Pause", controls, top_right, {-54.f, -54.f}, {76.f, 76.f}, "button_cyan_small",
                                    pause, "PauseScreen", "icon_pause");
  // The in-play buttons have keys of their own, so the focus leaves them to the ship's steering.
  keys_for(pause_button.entity(), Key::P, PadButton::Start);

  // The item buttons of the offers the HUD spends (the shield on the left, the ultimate on the
  // right): the icon above, the count below it, inside the plate (up to "999+").
  auto item_button = [&](const char* name, Vec2 anchor, Vec2 at, const char* plate, const char* icon) -> Entity& {
    Entity& e = element(w, name, controls, anchor, at, {112.f, 112.f});
    picture(w, e, plate, true);
    picture(w, element(w, "Icon", e, {0.5f, 0.5f}, {0.f, 13.f}, {62.f, 62.f}), icon);
    return e;
  };
  auto count_label = [&](Entity& on) -> ui::Text& {
    return text_at(w, "Count", on, {0.5f, 0.f}, {0.f, 24.f}, {96.f, 30.f}, "0", 24.f, kInk, Align::Centre, true);
  };
  Entity* shield_button = nullptr;
  Entity* ultimate_button = nullptr;
  for (const offers::Offer& o : offers::kOffers) {
    if (!o.hud_button) continue;
    switch (o.in_play) {
      case offers::InPlay::ShieldButton: {
        Entity& shield = item_button(o.hud_button, bottom_left, {74.f, 84.f}, o.plate, o.icon);
        shield.add<ui::Button>().on_click.add_call(hb, "Showprotected");
        keys_for(shield, Key::Shift, PadButton::B);
        shield_button = &shield;
        hb.textProtect = &count_label(shield);
        break;
      }
      case offers::InPlay::UltimateButton: {
        Entity& ulti_entity = item_button(o.hud_button, bottom_right, {-74.f, 84.f}, o.plate, o.icon);
        UltimateBlast& blast = ulti_entity.add<UltimateBlast>();
        blast.effect = templates.UltimateWave;
        ulti_entity.add<ui::Button>().on_click.add_call(blast, "Fire");
        keys_for(ulti_entity, Key::Space, PadButton::A);
        ultimate_button = &ulti_entity;
        hb.textUlti = &count_label(ulti_entity);
        break;
      }
      case offers::InPlay::ReadsKey: break;
    }
  }

  // The boss warning across the upper screen, over the HUD and under the popups; it takes no
  // presses.
  Entity& warning = w.create("BossWarning");
  warning.add<ui::Canvas>().sort_order = 15;
  warning.add<ui::LayoutBox>();
  BossBanner& banner = warning.add<BossBanner>();
  Entity& strip = element(w, "Banner", warning, {0.5f, 0.5f}, {0.f, 250.f}, {660.f, 150.f});
  ui::Image& shade = picture(w, strip, "bar_frame");
  shade.color = kDanger.with_alpha(0.85f);
  banner.words = &text_at(w, "Words", strip, {0.5f, 0.5f}, {0.f, 18.f}, {620.f, 70.f}, "WARNING", 60.f, kDanger,
                          Align::Centre, true);
  text_at(w, "What", strip, {0.5f, 0.5f}, {0.f, -36.f}, {620.f, 40.f}, "A BOSS IS COMING", 28.f, kInk, Align::Centre,
          true);
  banner.panel = &strip;
  strip.set_active(false);

  ButtonClearance& clearance = w.create("ButtonClearance", &hud.transform()).add<ButtonClearance>();
  clearance.buttons[0] = shield_button;
  clearance.buttons[1] = ultimate_button;

  // --- Popups ------------------------------------------------------------------------------------
  Entity& popups = w.create("Popups");
  popups.add<ui::Canvas>().sort_order = 20;
  popups.add<ui::LayoutBox>();
  const Vec2 centre{0.5f, 0.5f};
  // How a popup's column places one of its rows: the space above it, or beside the row before.
  auto space_above = [](Entity& e, float space) { e.add<ui::StackPlace>().space_before = space; };
  auto beside_previous = [](Entity& e) { e.add<ui::StackPlace>().beside_previous = true; };

  // The win popup: stars, score, best score, coins; next level, restart, level map. Under the
  // stars (placed by hand on an arc, the middle one larger and higher) a column: the score, the
  // best score beside the coins, NEXT LEVEL, RETRY beside MAP.
  Entity& win = ui::create_element(w, "PopupWin", popups);
  win.get<ui::LayoutBox>()->stretch();
  win.transform().set_local_scale({0.4f, 0.4f, 1.f});  // grows to full size when it opens
  win.add<PopUpWinCs>();
  backdrop(w, win);
  Entity& wp = element(w, "Panel", win, centre, {0.f, -10.f}, {600.f, 0.f});
  picture(w, wp, "panel");
  ui::Stack& win_column = panel_column(wp, 277.f, 28.f, 91.f);
  win_column.fixed_count = 4;  // the ribbon and the stars
  Entity& ribbon = element(w, "Title", wp, {0.5f, 1.f}, {0.f, 0.f}, {460.f, 96.f});
  picture(w, ribbon, "panel_header");
  label(ribbon, "LEVEL CLEAR", 40.f, kInk, Align::Centre, true);
  Ref<Entity>* stars[3] = {&gc.star1, &gc.star2, &gc.star3};
  const float star_x[3] = {-150.f, 0.f, 150.f}, star_y[3] = {-190.f, -154.f, -190.f},
              star_size[3] = {120.f, 150.f, 120.f};
  for (int k = 0; k < 3; ++k) {
    Entity& slot = element(w, "StarSlot" + std::to_string(k + 1), wp, {0.5f, 1.f}, {star_x[k], star_y[k]},
                           {star_size[k], star_size[k]});
    picture(w, slot, "ui_star_off");
    Entity& on = ui::create_element(w, "Star" + std::to_string(k + 1), slot);
    on.get<ui::LayoutBox>()->stretch();
    picture(w, on, "ui_star_on");
    on.set_active(false);
    *stars[k] = &on;
  }
  text_at(w, "ScoreCaption", wp, centre, {0.f, 0.f}, {400.f, 34.f}, "SCORE", 24.f, kCaption, Align::Centre);
  gc.ScorePlayer = &text_at(w, "Score", wp, centre, {0.f, 0.f}, {440.f, 64.f}, "0", 58.f, kInk, Align::Centre, true);
  space_above(gc.ScorePlayer->entity(), 0.f);
  space_above(text_at(w, "BestCaption", wp, centre, {-120.f, 0.f}, {220.f, 30.f}, "BEST OF ALL LEVELS", 18.f, kCaption,
                      Align::Centre)
                  .entity(),
              14.f);
  beside_previous(
      text_at(w, "CoinCaption", wp, centre, {120.f, 0.f}, {200.f, 30.f}, "COINS", 22.f, kCaption, Align::Centre)
          .entity());
  gc.HightScore = &text_at(w, "Best", wp, centre, {-120.f, 0.f}, {220.f, 44.f}, "0", 34.f, kInk, Align::Centre, true);
  space_above(gc.HightScore->entity(), 0.f);
  Entity& coin_icon = element(w, "CoinIcon", wp, centre, {72.f, 0.f}, {40.f, 40.f});
  picture(w, coin_icon, "icon_coin");
  beside_previous(coin_icon);
  ui::Text& coins = text_at(w, "Coins", wp, centre, {100.f, 0.f}, {150.f, 44.f}, "0", 34.f, kGold, Align::Left, true);
  coins.entity().get<ui::LayoutBox>()->pivot = {0.f, 0.5f};
  beside_previous(coins.entity());
  gc.Coin = &coins;
  button(w, "NextLevel", wp, centre, {0.f, 0.f}, {400.f, 96.f}, "button_green_large", gc, "btnNextLevel", "icon_next",
         "NEXT LEVEL");
  button(w, "Restart", wp, centre, {-110.f, 0.f}, {200.f, 74.f}, "button_cyan_medium", gc, "btnRestartLevel",
         "icon_restart", "RETRY");
  beside_previous(button(w, "Map", wp, centre, {110.f, 0.f}, {200.f, 74.f}, "button_magenta_medium", gc,
                         "btnLoadMapLever", "icon_home", "MAP")
                      .entity());
  win_column.arrange();
  win.set_active(false);
  gc.popUpWIn = &win;

  // The loss popup, a column: the score, the best score, TRY AGAIN, MAP.
  Entity& lost = ui::create_element(w, "PopupLost", popups);
  lost.get<ui::LayoutBox>()->stretch();
  backdrop(w, lost);
  Entity& lp = element(w, "Panel", lost, centre, {0.f, 0.f}, {600.f, 0.f});
  picture(w, lp, "panel");
  ui::Stack& lost_column = panel_column(lp, 133.f, 27.f, 67.f);
  Entity& lribbon = element(w, "Title", lp, {0.5f, 1.f}, {0.f, 0.f}, {460.f, 96.f});
  picture(w, lribbon, "panel_header");
  label(lribbon, "SHIP LOST", 40.f, kDanger, Align::Centre, true);
  text_at(w, "ScoreCaption", lp, centre, {0.f, 0.f}, {400.f, 34.f}, "SCORE", 24.f, kCaption, Align::Centre);
  hb.ScorePlayerLost =
      &text_at(w, "Score", lp, centre, {0.f, 0.f}, {440.f, 64.f}, "0", 58.f, kInk, Align::Centre, true);
  space_above(hb.ScorePlayerLost->entity(), 0.f);
  space_above(text_at(w, "BestCaption", lp, centre, {0.f, 0.f}, {300.f, 30.f}, "BEST OF ALL LEVELS", 22.f, kCaption,
                      Align::Centre)
                  .entity(),
              22.f);
  hb.highScore = &text_at(w, "Best", lp, centre, {0.f, 0.f}, {300.f, 44.f}, "0", 34.f, kInk, Align::Centre, true);
  space_above(hb.highScore->entity(), 0.f);
  space_above(button(w, "Restart", lp, centre, {0.f, 0.f}, {400.f, 96.f}, "button_green_large", gc, "btnRestartLevel",
                     "icon_restart", "TRY AGAIN")
                  .entity(),
              45.f);
  button(w, "Map", lp, centre, {0.f, 0.f}, {260.f, 78.f}, "button_magenta_medium", gc, "btnLoadMapLever", "icon_home",
         "MAP");
  lost_column.arrange();
  lost.set_active(false);
  gc.popupLost = &lost;
  hb.popUpLost = &lost;

  // The pause popup: the level; resume, restart, level map. A column: the panel's upper, lighter
  // part holds the icon and PAUSED; the buttons sit below it.
  Entity& paused = ui::create_element(w, "PopupPause", popups);
  paused.get<ui::LayoutBox>()->stretch();
  backdrop(w, paused);
  Entity& pp = element(w, "Panel", paused, centre, {0.f, 0.f}, {600.f, 0.f});
  picture(w, pp, "panel");
  ui::Stack& pause_column = panel_column(pp, 114.f, 14.f, 89.f);
  Entity& pribbon = element(w, "Title", pp, {0.5f, 1.f}, {0.f, 0.f}, {460.f, 96.f});
  picture(w, pribbon, "panel_header");
  // The ribbon names the popup, in capitals like the other popups' ribbons; the level stands
  // under the icon in the HUD's type for its level number.
  label(pribbon, "PAUSED", 40.f, kInk, Align::Centre, true);
  picture(w, element(w, "PauseIcon", pp, centre, {0.f, 0.f}, {72.f, 72.f}), "icon_pause");
  pause.ShowLevel =
      &text_at(w, "Caption", pp, centre, {0.f, 0.f}, {400.f, 44.f}, "Level: 1", 30.f, kInk, Align::Centre, true);
  space_above(pause.ShowLevel->entity(), 20.f);
  ui::Button& resume = button(w, "Resume", pp, centre, {0.f, 0.f}, {400.f, 92.f}, "button_green_large", pause,
                              "btnResume", "icon_play", "RESUME");
  space_above(resume.entity(), 84.f);
  // The pause keys resume too (the HUD's pause button lies under the popup meanwhile).
  shortcut(resume.entity(), Key::P, PadButton::Start);
  space_above(button(w, "Restart", pp, centre, {0.f, 0.f}, {400.f, 78.f}, "button_cyan_medium", gc, "btnRestartLevel",
                     "icon_restart", "RESTART")
                  .entity(),
              15.f);
  button(w, "Map", pp, centre, {0.f, 0.f}, {400.f, 78.f}, "button_magenta_medium", gc, "btnLoadMapLever", "icon_home",
         "MAP");
  pause_column.arrange();
  paused.set_active(false);
  pause.popUpPause = &paused;
  pause.waves = waves;

  w.create("ScoreKeeper").add<ScoreKeeper>();
}

// --- Run report ------------------------------------------------------------------------------------

void add_result_report(World& w) {
  w.service<RunReport>().add([](World& wd, JsonObject& o) {
    if (wd.scene_name() != kLevelScene) return;
    const GamePlayController* gc = GamePlayController::Instance.get();
    const ScoreKeeper* keeper = wd.find_component<ScoreKeeper>();
    const PlayerCs* pc = PlayerCs::Ins.get();
    o.set("score", keeper ? keeper->score() : pc ? pc->ScorePlayer : 0);
    o.set("health", gc ? static_cast<double>(gc->cur_Health) : 0.0);
    const char* result = "running";
    if (gc && gc->isShowGameOver)
      result = "lost";
    else if (gc && gc->isShowWin)
      result = "won";
    o.set("result", result);
    const Entity* open = nullptr;
    const Pause* pause = wd.find_component<Pause>();
    const Ref<Entity> none;
    if (gc)
      for (const Ref<Entity>* p : {&gc->popUpWIn, &gc->popupLost, pause ? &pause->popUpPause : &none})
        if (const Entity* e = p->get(); e && e->active_in_tree()) open = e;
    if (open)
      o.set("popup", open->name);
    else
      o.set_null("popup");
    // Where the ship is, in world units, with the half sizes of the view its band is cut from.
    if (pc) {
      const Vec3 at = pc->transform().position();
      JsonObject ship;
      ship.set("x", static_cast<double>(at.x));
      ship.set("y", static_cast<double>(at.y));
      ship.set("max_x", static_cast<double>(pc->max_x()));
      ship.set("max_y", static_cast<double>(pc->max_y()));
      o.set("ship", ship);
    } else {
      o.set_null("ship");
    }
    // What the HUD shows: the wave and the script's waves (endless: the run's wave, no end) and the
    // health number.
    JsonObject hud;
    if (const WaveProgress* progress = wd.find_component<WaveProgress>()) {
      hud.set("wave", progress->wave());
      hud.set("waves", progress->waves());
    } else if (const WaveCounter* counter = wd.find_component<WaveCounter>()) {
      hud.set("wave", counter->wave());
      hud.set_null("waves");
    }
    if (const HealthNumber* health = wd.find_component<HealthNumber>(); health && health->shown() >= 0)
      hud.set("health", health->shown());
    else
      hud.set_null("health");
    if (const BossBanner* b = wd.find_component<BossBanner>()) {
      hud.set("boss_warnings", b->announced());
      hud.set("boss_warning", b->showing());
    }
    o.set("hud", hud);
  });
}

}  // namespace sd::content
