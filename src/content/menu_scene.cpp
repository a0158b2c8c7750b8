#include "content/menu_scene.hpp"

#include <iterator>
#include <memory>
#include <string>

#include "content/looks.hpp"
#include "content/ui_kit.hpp"
#include "frontend/attract.hpp"
#include "frontend/home_button.hpp"
#include "frontend/quit_prompt.hpp"
#include "frontend/settings_panel.hpp"
#include "platform/app/application.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/tween.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/ui.hpp"
#include "services/sound.hpp"
#include "services/soundtrack.hpp"
#include "words/difficulty.hpp"
#include "words/pref_keys.hpp"

namespace sd::content {
namespace {

// Another copy of the game holds the data folder: this one saves nothing.
bool progress_not_saved(World& w) {
  const DataFolder* folder = w.find_service<DataFolder>();
  return folder && !folder->not_saved().empty();
}

using ui::Align;
constexpr Vec2 kCentre{0.5f, 0.5f};

// A copy of a piece's sprite with nine-slice borders (pixels), for bars that stretch sideways.
std::shared_ptr<const Sprite> sliced(World& w, const char* name, float border_px) {
  std::shared_ptr<const Sprite> s = w.service<ArtLibrary>().sprite(name);
  if (!s) return s;
  auto copy = std::make_shared<Sprite>(*s);
  copy->border = glm::vec4{border_px, 0.f, border_px, 0.f};
  return copy;
}

// A copy of a panel's sprite whose top and bottom bands (canvas units, its corners and rules
// within) keep their size while the middle stretches, for a column taller than the picture.
std::shared_ptr<const Sprite> stretched_between_bands(World& w, const char* name, float top, float bottom) {
  std::shared_ptr<const Sprite> s = w.service<ArtLibrary>().sprite(name);
  if (!s) return s;
  auto copy = std::make_shared<Sprite>(*s);
  const float px = s->pixels_per_unit > 0.f ? s->pixels_per_unit : 1.f;
  copy->border = glm::vec4{0.f, bottom * px, 0.f, top * px};  // left, bottom, right, top
  return copy;
}

// An element the size of its picture.
Entity& native_picture(World& w, const std::string& name, Entity& parent, Vec2 anchor, Vec2 position,
                       const char* sprite, bool takes_presses = false) {
  Entity& e = element(w, name, parent, anchor, position, {10.f, 10.f});
  picture(w, e, sprite, takes_presses).set_native_size();
  return e;
}

// A caption under a round button.
void caption_under(World& w, Entity& button, const char* text) {
  text_at(w, "Label", button, {0.5f, 0.f}, {0.f, -24.f}, {200.f, 30.f}, text, 21.f, kCaption, Align::Centre, true);
}

// A thin glowing rule.
void rule(World& w, Entity& parent, Vec2 position, float width) {
  Entity& e = element(w, "Rule", parent, kCentre, position, {width, 2.f});
  auto& img = e.add<ui::Image>();
  img.color = Color::hex(0x7fd8ff, 0.25f);
  img.catches_pointer = false;
}

// The ship hovering under the title, its engine flickering.
void hero_ship(World& w) {
  ArtLibrary& lib = w.service<ArtLibrary>();
  Entity& ship = w.create("HeroShip");
  ship.transform().set_position({0.f, 0.45f, 0.f});
  ship.transform().set_local_scale({1.3f, 1.3f, 1.f});
  give_look(ship, "ship", 20);
  auto controller = std::make_shared<AnimatorController>();
  AnimationState flicker;
  flicker.name = "flicker";
  for (const char* look : {"ship", "ship_alt"})
    if (auto s = lib.sprite(look)) flicker.frames.push_back(s);
  flicker.frame_rate = 14.f;
  controller->states.push_back(std::move(flicker));
  ship.add<Animator>().controller = std::move(controller);
  w.tweens().move(ship.transform(), {0.f, 0.65f, 0.f}, 1.8f).ease(Ease::InOutQuad).loops(-1, LoopType::BackAndForth);
}

// The settings panel: the sound toggle, the effects and music volumes, screen shake and the
// difficulty.
Entity& build_settings(World& w, Entity& canvas, HomeButton& home) {
  Entity& panel_root = ui::create_element(w, "Amthanh", canvas);
  panel_root.get<ui::LayoutBox>()->stretch();
  backdrop(w, panel_root);
  // A tap beside the panel closes it too.
  Entity& outside = *panel_root.find_child("Backdrop");
  outside.add<ui::Button>().on_click.add_call(home, "ActionBtnExitClick");
  outside.add<ui::NavigationHint>().skip = true;  // a pointer's way out; the keys have DONE
  SettingsPanel& settings = panel_root.add<SettingsPanel>();

  // The panel is a column under the title ribbon: a row a setting, rules between them, DONE at
  // the foot; it is as tall as they need.
  Entity& panel = element(w, "Panel", panel_root, kCentre, {0.f, 0.f}, {600.f, 0.f});
  ui::Image& face = picture(w, panel, "panel", true);  // presses on the panel stay on it
  // The column is taller than the picture: its rules stay near the edges, clear of the rows, and
  // the deeper bottom band ends the lighter top under the music volume, the sound settings in it.
  face.sprite = stretched_between_bands(w, "panel", 120.f, 204.f);
  face.fit = ui::ImageFit::NineSlice;
  ui::Stack& column = panel_column(panel, 108.f, 24.f, 108.f);  // 108: the ribbon and the panel's lighter top
  Entity& ribbon = element(w, "Title", panel, {0.5f, 1.f}, {0.f, 0.f}, {460.f, 96.f});
  picture(w, ribbon, "panel_header");
  label(ribbon, "SETTINGS", 40.f, kInk, Align::Centre, true);

  // A row holds a setting's label, hint and control, placed from the row's centre.
  auto row = [&](const char* name, float height) -> Entity& {
    return element(w, name, panel, kCentre, {0.f, 0.f}, {540.f, height});
  };
  const float left = -240.f;
  auto row_label = [&](Entity& on, const char* name, float y, const char* text) {
    ui::Text& t = text_at(w, name, on, kCentre, {left, y}, {320.f, 40.f}, text, 28.f, kInk, Align::Left, true);
    t.entity().get<ui::LayoutBox>()->pivot = {0.f, 0.5f};
    return &t;
  };

  // Sound on or off (HomeButton wires the toggle when it starts).
  Entity& sound_row = row("SoundRow", 104.f);
  row_label(sound_row, "SoundLabel", 16.f, "SOUND");
  text_at(w, "SoundHint", sound_row, kCentre, {left + 160.f, -20.f}, {320.f, 28.f}, "mute or unmute all sounds", 19.f,
          kCaption, Align::Left);
  ui::Button& sound = button(w, "BtnSound", sound_row, kCentre, {190.f, 0.f}, {104.f, 104.f}, "button_cyan_small", home,
                             nullptr, "icon_sound_on");
  home.BtnSound = &sound;
  rule(w, panel, {0.f, 0.f}, 500.f);

  // A volume: its label and percentage over a slider across the row, within the key's range,
  // its events bound to the panel's operations of those names.
  struct VolumeRow {
    const char* row;
    const char* label_name;
    const char* label_text;
    const char* value_name;
    const char* slider_name;
    keys::PrefKey key;
    const char* changed;
    const char* released;
    Ref<ui::Slider>* slider;
    Ref<ui::Text>* value;
  };
  auto volume_row = [&](const VolumeRow& v) {
    Entity& on = row(v.row, 114.f);
    row_label(on, v.label_name, 37.f, v.label_text);
    ui::Text& value =
        text_at(w, v.value_name, on, kCentre, {240.f, 37.f}, {140.f, 40.f}, "100%", 28.f, kGold, Align::Right, true);
    value.entity().get<ui::LayoutBox>()->pivot = {1.f, 0.5f};
    *v.value = &value;
    Entity& slider_e = element(w, v.slider_name, on, kCentre, {0.f, -25.f}, {500.f, 64.f});
    auto& hit = slider_e.add<ui::Image>();  // the whole row takes presses
    hit.color = Color::hex(0x000000, 0.f);
    ui::Slider& slider = slider_e.add<ui::Slider>();
    slider.min_value = static_cast<float>(v.key.min);
    slider.max_value = static_cast<float>(v.key.max);
    slider.whole_numbers = true;
    Entity& track = element(w, "Track", slider_e, kCentre, {0.f, 0.f}, {500.f + 12.f, 28.f + 12.f});
    auto& track_img = track.add<ui::Image>();
    track_img.sprite = sliced(w, "slider_track", 40.f);
    track_img.fit = ui::ImageFit::NineSlice;
    track_img.catches_pointer = false;
    Entity& area = ui::create_element(w, "SlideArea", slider_e);
    area.get<ui::LayoutBox>()->stretch(30.f, 0.f, 30.f, 0.f);
    Entity& fill = ui::create_element(w, "Fill", area);
    auto* fill_rt = fill.get<ui::LayoutBox>();
    fill_rt->set_anchors({0.f, 0.5f}, {1.f, 0.5f});
    fill_rt->pivot = {1.f, 0.5f};
    fill_rt->extra_size = {26.f, 20.f};  // reaches back to the track's left end
    auto& fill_img = fill.add<ui::Image>();
    fill_img.sprite = sliced(w, "slider_fill", 20.f);
    fill_img.fit = ui::ImageFit::NineSlice;
    fill_img.catches_pointer = false;
    Entity& knob = ui::create_element(w, "Handle", area);
    auto* knob_rt = knob.get<ui::LayoutBox>();
    knob_rt->set_anchors({1.f, 0.5f}, {1.f, 0.5f});
    picture(w, knob, "slider_knob").set_native_size();
    slider.fill_rect = fill_rt;
    slider.handle_rect = knob_rt;
    slider.on_value_changed.add_call(settings, v.changed);
    slider.on_released.add_call(settings, v.released);
    *v.slider = &slider;
    rule(w, panel, {0.f, 0.f}, 500.f);
  };

  // Effects volume, then music volume.
  volume_row({"VolumeRow", "VolumeLabel", "EFFECTS VOLUME", "VolumeValue", "VolumeSlider", keys::SfxVolume,
              "VolumeChanged", "VolumeReleased", &settings.VolumeSlider, &settings.VolumeValue});
  volume_row({"MusicRow", "MusicLabel", "MUSIC VOLUME", "MusicValue", "MusicSlider", keys::MusicVolume, "MusicChanged",
              "MusicReleased", &settings.MusicSlider, &settings.MusicValue});

  // Screen shake and vibration side by side, each its label over its state and switch: both are
  // what a hit feels like. Vibration is the phone's in the browser, a controller's rumble.
  Entity& switches = row("ShakeRow", 112.f);
  settings.switchOn = w.service<ArtLibrary>().sprite("switch_on");
  settings.switchOff = w.service<ArtLibrary>().sprite("switch_off");
  struct SwitchHalf {
    const char* label_name;
    const char* label_text;
    const char* switch_name;
    const char* value_name;
    const char* operation;
    float x;
    Ref<ui::Button>* button;
    Ref<ui::Text>* value;
  };
  const SwitchHalf halves[] = {
      {"ShakeLabel", "SCREEN SHAKE", "ShakeSwitch", "ShakeValue", "ShakeClick", -135.f, &settings.ShakeSwitch,
       &settings.ShakeValue},
      {"VibrationLabel", "VIBRATION", "VibrationSwitch", "VibrationValue", "VibrationClick", 135.f,
       &settings.VibrationSwitch, &settings.VibrationValue},
  };
  for (const SwitchHalf& h : halves) {
    text_at(w, h.label_name, switches, kCentre, {h.x, 30.f}, {260.f, 36.f}, h.label_text, 26.f, kInk, Align::Centre,
            true);
    Entity& sw = native_picture(w, h.switch_name, switches, kCentre, {h.x + 45.f, -22.f}, "switch_on", true);
    ui::Button& b = sw.add<ui::Button>();
    b.on_click.add_call(settings, h.operation);
    *h.button = &b;
    ui::Text& state = text_at(w, h.value_name, switches, kCentre, {h.x - 40.f, -22.f}, {80.f, 40.f}, "ON", 24.f, kInk,
                              Align::Right, true);
    state.entity().get<ui::LayoutBox>()->pivot = {1.f, 0.5f};
    *h.value = &state;
  }
  rule(w, panel, {0.f, 0.f}, 500.f);

  // Difficulty: three choices side by side under the label, each in its own colour.
  Entity& difficulty_row = row("DifficultyRow", 150.f);
  row_label(difficulty_row, "DifficultyLabel", 42.f, "DIFFICULTY");
  settings.hint_text = "stars and progress are shared";
  ui::Text& hint = text_at(w, "DifficultyHint", difficulty_row, kCentre, {240.f, 40.f}, {280.f, 28.f},
                           settings.hint_text, 19.f, kCaption, Align::Right);
  hint.entity().get<ui::LayoutBox>()->pivot = {1.f, 0.5f};
  settings.DifficultyHint = &hint;
  struct Choice {
    const char* name;
    const char* plate;
    const char* operation;
  };
  constexpr Choice kChoices[] = {{"DifficultyRelaxed", "button_green_medium", "DifficultyRelaxed"},
                                 {"DifficultyNormal", "button_cyan_medium", "DifficultyNormal"},
                                 {"DifficultyHard", "button_red_medium", "DifficultyHard"}};
  static_assert(std::size(kChoices) == kDifficulties.size(), "a button for every difficulty");
  for (std::size_t i = 0; i < kDifficulties.size(); ++i) {
    const Choice& c = kChoices[i];
    const float x = 172.f * (static_cast<float>(i) - 1.f);
    ui::Button& b = button(w, c.name, difficulty_row, kCentre, {x, -26.f}, {164.f, 74.f}, c.plate, settings,
                           c.operation, nullptr, kDifficulties[i].label);
    if (Entity* caption = b.entity().find_child("Caption")) caption->get<ui::Text>()->font_size = 23.f;
    settings.DifficultyButtons[i] = &b;
  }

  // The foot: the first-minute tips brought back, beside DONE.
  ui::Button& again = button(w, "TipsReset", panel, kCentre, {-130.f, 0.f}, {250.f, 90.f}, "button_magenta_medium",
                             settings, "TipsReset", nullptr, "SHOW TIPS AGAIN");
  if (Entity* caption = again.entity().find_child("Caption")) {
    caption->get<ui::Text>()->font_size = 22.f;
    settings.TipsCaption = caption->get<ui::Text>();
  }
  button(w, "Close", panel, kCentre, {130.f, 0.f}, {250.f, 90.f}, "button_cyan_medium", home, "ActionBtnExitClick",
         "icon_back", "DONE")
      .entity()
      .add<ui::StackPlace>()
      .beside_previous = true;
  column.arrange();
  panel_root.set_active(false);
  return panel_root;
}

// The quit prompt, shown by the quit button.
Entity& build_quit_prompt(World& w, Entity& canvas) {
  Entity& prompt = ui::create_element(w, "QuitPrompt", canvas);
  prompt.get<ui::LayoutBox>()->stretch();
  prompt.add<ui::Popup>();
  ControlPopupBtnCsS& control = prompt.add<ControlPopupBtnCsS>();
  backdrop(w, prompt);
  // A column: the question and its note, then YES beside NO.
  // Low enough to hide PLAY whole under it (the dimmed menu shows around the panel).
  Entity& panel = element(w, "Panel", prompt, kCentre, {0.f, -60.f}, {560.f, 0.f});
  picture(w, panel, "panel_small", true);
  ui::Stack& column = panel_column(panel, 94.f, 56.f, 46.f);
  Entity& ribbon = element(w, "Title", panel, {0.5f, 1.f}, {0.f, 0.f}, {460.f, 96.f});
  picture(w, ribbon, "panel_header");
  label(ribbon, Application::of(w).quits_to_page ? "LEAVE GAME?" : "QUIT GAME?", 38.f, kInk, Align::Centre, true);
  text_at(w, "Message", panel, kCentre, {0.f, 0.f}, {480.f, 40.f}, "Leave Stardrift for now?", 30.f, kInk,
          Align::Centre, true);
  text_at(w, "Note", panel, kCentre, {0.f, 0.f}, {480.f, 32.f},
          progress_not_saved(w) ? "Progress is not saved: another copy is playing." : "Your progress is saved.", 22.f,
          kCaption, Align::Centre)
      .entity()
      .add<ui::StackPlace>()
      .space_before = 8.f;
  // The prompt wires Yes and No when it starts.
  ui::Button& yes = button(w, "BtnYes", panel, kCentre, {-125.f, 0.f}, {220.f, 84.f}, "button_red_medium", control,
                           nullptr, "icon_quit", "YES");
  ui::Button& no = button(w, "BtnNo", panel, kCentre, {125.f, 0.f}, {220.f, 84.f}, "button_cyan_medium", control,
                          nullptr, "icon_back", "NO");
  no.entity().add<ui::StackPlace>().beside_previous = true;
  column.arrange();
  control.BtnYes = &yes;
  control.BtnNo = &no;
  no.entity().add<ui::NavigationHint>().preferred = true;  // the keys start on the safe answer
  prompt.set_active(false);
  return prompt;
}

// The title, Play and Endless, the round buttons and the record and purse, on `canvas`; the
// buttons call `home`. Returns the quit button.
ui::Button& menu_face(World& w, Entity& canvas, HomeButton& home) {
  // The title.
  Entity& logo = native_picture(w, "Title", canvas, {0.5f, 1.f}, {0.f, -232.f}, "title_logo");
  w.tweens()
      .scale(logo.transform(), {1.025f, 1.025f, 1.f}, 1.6f)
      .ease(Ease::InOutQuad)
      .loops(-1, LoopType::BackAndForth);
  text_at(w, "Tagline", canvas, {0.5f, 1.f}, {0.f, -432.f}, {520.f, 36.f}, "NEON SPACE SHOOTER", 24.f, kCaption,
          Align::Centre, true);
  rule(w, *canvas.find_child("Tagline"), {-200.f, 0.f}, 70.f);
  rule(w, *canvas.find_child("Tagline"), {200.f, 0.f}, 70.f);

  // Play and endless.
  for (ui::Button* b : {&button(w, "Play", canvas, kCentre, {0.f, -150.f}, {400.f, 110.f}, "button_green_large", home,
                                "ActionBtnPlayClick", "icon_play", "PLAY"),
                        &button(w, "Endless", canvas, kCentre, {0.f, -285.f}, {400.f, 110.f}, "button_magenta_large",
                                home, "ActionBtnELClick", "icon_endless", "ENDLESS")})
    if (Entity* c = b->entity().find_child("Caption")) c->get<ui::Text>()->font_size = 38.f;  // the two big choices

  // Rate (HomeButton wires it when it starts), settings and quit. Rate is there only where a
  // phone store has the game's page; without it the other two stand closer.
  const Application& app = Application::of(w);
  const bool rates = Application::has_store();
  const float gap = rates ? 160.f : 90.f;
  ui::Button& rate = button(w, "BtnRate", canvas, kCentre, {-gap, -440.f}, {108.f, 108.f}, "button_amber_small", home,
                            nullptr, "icon_rate");
  home.BtnRate = &rate;
  caption_under(w, rate.entity(), "RATE");
  if (!rates) rate.entity().set_active(false);
  ui::Button& settings = button(w, "Settings", canvas, kCentre, {rates ? 0.f : -gap, -440.f}, {108.f, 108.f},
                                "button_cyan_small", home, "ActionBtnSettingClick", "icon_settings");
  caption_under(w, settings.entity(), "SETTINGS");
  ui::Button& quit = button(w, "Quit", canvas, kCentre, {gap, -440.f}, {108.f, 108.f}, "button_red_small", home,
                            "ActionBtnQuitClick", "icon_quit");
  // In the browser the game does not close: it leaves to the page.
  caption_under(w, quit.entity(), app.quits_to_page ? "LEAVE" : "QUIT");

  // The record and the purse.
  const Prefs& prefs = w.service<Prefs>();
  picture(w, element(w, "BestIcon", canvas, {0.5f, 0.f}, {-250.f, 52.f}, {44.f, 44.f}), "icon_trophy");
  text_at(w, "Best", canvas, {0.5f, 0.f}, {-110.f, 52.f}, {240.f, 40.f},
          "BEST " + std::to_string(keys::read(prefs, keys::HighScore)), 26.f, kInk, Align::Left, true);
  picture(w, element(w, "CoinIcon", canvas, {0.5f, 0.f}, {120.f, 52.f}, {44.f, 44.f}), "icon_coin");
  text_at(w, "Coins", canvas, {0.5f, 0.f}, {230.f, 52.f}, {180.f, 40.f}, std::to_string(keys::read(prefs, keys::Money)),
          26.f, kGold, Align::Left, true);
  // A second copy of the game on the same data folder saves nothing: the player is told here.
  if (progress_not_saved(w))
    text_at(w, "NotSaved", canvas, {0.5f, 0.f}, {0.f, 90.f}, {680.f, 26.f},
            "ANOTHER COPY IS PLAYING: PROGRESS IS NOT SAVED", 18.f, kGold, Align::Centre, true);
  return quit;
}

}  // namespace

void build_menu_scene(World& w) {
  // Back from the attract mode's demo: the player's storage and sound return before anything
  // here reads them.
  if (AttractSession* attract = w.find_service<AttractSession>()) attract->settle(w);

  Entity& cam = w.create("Main Camera");
  cam.transform().set_position({0.f, 0.f, -10.f});
  cam.add<Camera>();
  build_scenery(w);
  hero_ship(w);

  // The click of the menu's buttons.
  Entity& sounds = w.create("ManagerSound");
  ManagerSound& manager = sounds.add<ManagerSound>();
  Entity& click = w.create("SoundBtn", &sounds.transform());
  AudioSource& click_source = click.add<AudioSource>();
  click_source.clip = sound_clip(w, "button");
  click_source.bus = Bus::Interface;
  manager.SoundBtn = &click;
  w.service<Soundtrack>().play(w, Theme::Menu);  // runs on from the menu to the map and back

  Entity& canvas = w.create("Canvas");
  canvas.add<ui::Canvas>().sort_order = 10;
  canvas.add<ui::LayoutBox>();
  Entity& home_e = w.create("HomeButton");
  HomeButton& home = home_e.add<HomeButton>();
  ArtLibrary& lib = w.service<ArtLibrary>();
  home.soundOn = lib.sprite("icon_sound_on");
  home.soundOff = lib.sprite("icon_sound_off");

  ui::Button& quit = menu_face(w, canvas, home);
  home.Amthanh = &build_settings(w, canvas, home);
  Entity& prompt = build_quit_prompt(w, canvas);
  // The quit button shows the prompt as well as playing the click.
  quit.on_click.add_call(*prompt.get<ui::Popup>(), "Show");
  home.quit_prompt = prompt.get<ui::Popup>();

  // Untouched for a while, the menu plays a demo behind its buttons.
  w.create("AttractMode").add<AttractMode>();
}

void build_attract_overlay(World& w) {
  // The level's HUD is not drawn under the menu's face: its level, score and counts would show
  // through between the menu's buttons. Its components run on (the demo's pilot only flies).
  if (Entity* hud = w.find("HUD"))
    if (ui::Canvas* hud_canvas = hud->get<ui::Canvas>()) hud_canvas->set_enabled(false);
  Entity& canvas = w.create("AttractCanvas");
  canvas.add<ui::Canvas>().sort_order = 30;  // over the level's HUD and popups
  canvas.add<ui::LayoutBox>();
  // The menu's face, its buttons bound to a menu component that never runs: the sheet on top
  // takes every press, and the first one ends the demo.
  Entity& face = w.create("AttractFace");
  HomeButton& home = face.add<HomeButton>();
  home.set_enabled(false);
  Entity& dim = ui::create_element(w, "AttractSheet", canvas);
  dim.get<ui::LayoutBox>()->stretch();
  dim.add<ui::Image>().color = Color{0.f, 0.f, 0.f, 0.25f};
  menu_face(w, canvas, home);
  Entity& sheet = ui::create_element(w, "AttractTouch", canvas);
  sheet.get<ui::LayoutBox>()->stretch();
  sheet.add<ui::Image>().color = Color{0.f, 0.f, 0.f, 0.f};
  sheet.add<AttractOverlay>();
  text_at(w, "AttractHint", canvas, {0.5f, 1.f}, {0.f, -486.f}, {520.f, 36.f}, "DEMO  -  TOUCH TO PLAY", 24.f, kGold,
          Align::Centre, true);
}

}  // namespace sd::content
