// The real main menu scene, driven by presses at its buttons' places: play and endless choose the
// mode and the scene, the sound toggle, the back key, the settings panel and what it stores, the
// quit prompt.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/game_world.hpp"
#include "common/temp_dir.hpp"
#include "content/content.hpp"
#include "content/menu_scene.hpp"
#include "frontend/home_button.hpp"
#include "frontend/settings_panel.hpp"
#include "platform/app/application.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/ui/ui.hpp"
#include "play/difficulty.hpp"
#include "play/gameplay_controller.hpp"
#include "play/level_script.hpp"
#include "player/health_bar.hpp"
#include "scenery/effects.hpp"
#include "services/sound.hpp"
#include "words/game_options.hpp"
#include "words/pref_keys.hpp"

namespace sd::test {
namespace {

class MenuTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    content::register_scenes(w);
  }

  void open(const char* scene) {
    ASSERT_TRUE(w.load_scene(scene));
    frame();
    ASSERT_EQ(w.scene_name(), scene);
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      w.service<Input>().begin_frame();
      w.frame(1.f / 60.f);
    }
  }
  // A press and a release at the centre of the active element `name`, a frame each, and a frame
  // after (a scene change asked for by the click happens in it).
  void tap(const char* name) {
    Entity* e = w.find(name);
    ASSERT_NE(e, nullptr) << name;
    const auto c = e->get<ui::LayoutBox>()->pixel_corners();
    tap_at((c[0] + c[2]) * 0.5f);
  }
  void tap_at(Vec2 at) {
    Input& in = w.service<Input>();
    in.begin_frame();
    in.move_mouse(at);
    in.press_mouse(0);
    w.frame(1.f / 60.f);
    in.begin_frame();
    in.move_mouse(at);
    in.release_mouse(0);
    w.frame(1.f / 60.f);
    frame();
  }
  void drag(Vec2 from, Vec2 to) {
    Input& in = w.service<Input>();
    for (int step = 0; step <= 4; ++step) {
      in.begin_frame();
      in.move_mouse(from + (to - from) * (static_cast<float>(step) / 4.f));
      in.press_mouse(0);
      w.frame(1.f / 60.f);
    }
    in.begin_frame();
    in.move_mouse(to);
    in.release_mouse(0);
    w.frame(1.f / 60.f);
  }
  void key_back() {
    Input& in = w.service<Input>();
    in.begin_frame();
    in.press_key(Key::Back);
    w.frame(1.f / 60.f);
  }

  Prefs& prefs() { return w.service<Prefs>(); }
  int pref(keys::PrefKey k) { return keys::read(prefs(), k); }
  HomeButton& home() { return *w.find_component<HomeButton>(); }
  AudioDevice& device() { return audio(w); }
  // The menu's click is playing (started by the last action, since clicks are short).
  bool clicked() {
    const ManagerSound* m = ManagerSound::Ins.get();
    return m && m->SoundBtn && m->SoundBtn->get<AudioSource>()->is_playing();
  }
  void let_click_end() { frame(60); }
  bool shown(const char* name) {
    const Entity* e = w.find(name);
    return e && e->active_in_tree();
  }
  LevelScript script(int level) {
    LevelScript waves;
    EXPECT_TRUE(load_level_script(w.service<Resources>(), level, waves)) << level;
    return waves;
  }
};

TEST_F(MenuTest, APlainStartOpensTheMenuAtBuildIndexZeroWithTheMapAtOne) {
  EXPECT_EQ(content::default_scene(), kMenuScene);
  ASSERT_TRUE(w.load_scene(0));
  frame();
  EXPECT_EQ(w.scene_name(), "Main Menu");
  ASSERT_TRUE(w.load_scene(1));
  frame();
  EXPECT_EQ(w.scene_name(), "MapLevel");
  ASSERT_TRUE(w.load_scene(2));
  frame();
  EXPECT_EQ(w.scene_name(), "Lever1");
}

// After an endless game, Play stores normal mode, opens the map, and the next level plays its
// own script.
TEST_F(MenuTest, PlayAfterAnEndlessGameReturnsToNormalMode) {
  prefs().set_int(keys::EL.name, 1);
  prefs().set_int(keys::levelgame.name, 3);
  w.time().time_scale = 0.f;  // left paused by the scene before
  open(kMenuScene);
  EXPECT_EQ(w.time().time_scale, 1.f);
  tap("Play");
  EXPECT_EQ(pref(keys::EL), 0);
  EXPECT_EQ(w.scene_name(), "MapLevel");
  open("Lever1");
  ASSERT_NE(GamePlayController::Instance.get(), nullptr);
  EXPECT_EQ(GamePlayController::Instance->levelgame, 3);
  EXPECT_EQ(GamePlayController::Instance->listInt, script(3));
}

// Endless with "levelgame" 7: the endless script of `levelel` (level 1) while the level number
// that enemy tuning reads stays 7.
TEST_F(MenuTest, EndlessStoresEndlessModeAndOpensTheLevelWithLevelSevenKept) {
  prefs().set_int(keys::levelgame.name, 7);
  open(kMenuScene);
  tap("Endless");
  EXPECT_EQ(pref(keys::EL), 1);
  EXPECT_EQ(w.scene_name(), "Lever1");
  const GamePlayController* gc = GamePlayController::Instance.get();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->levelgame, 7);
  EXPECT_EQ(gc->levelel, 1);
  EXPECT_NE(script(1), script(7));
  EXPECT_EQ(gc->listInt, script(1));
}

// Mute in the menu, play, come back: the toggle shows "off" but has forgotten that it muted, so
// its first press mutes again and the second unmutes. The menu leaves nothing behind.
TEST_F(MenuTest, TheMuteSequenceAcrossAVisitToTheMap) {
  open(kMenuScene);
  frame();
  const std::size_t entities = w.entity_count();
  HomeButton* h = &home();
  ASSERT_EQ(h->sound_face()->sprite, h->soundOn);
  tap("Settings");
  tap("BtnSound");
  EXPECT_TRUE(clicked());
  EXPECT_EQ(device().listener_volume(), 0.f);
  EXPECT_TRUE(device().listener_paused());
  EXPECT_EQ(h->sound_face()->sprite, h->soundOff);
  EXPECT_TRUE(h->muted_by_toggle());

  tap("Close");
  tap("Play");
  ASSERT_EQ(w.scene_name(), "MapLevel");
  open(kMenuScene);
  frame();
  EXPECT_EQ(w.entity_count(), entities);
  h = &home();
  EXPECT_EQ(h->sound_face()->sprite, h->soundOff) << "the listener is still at volume 0";
  EXPECT_FALSE(h->muted_by_toggle());

  tap("Settings");
  tap("BtnSound");  // mutes once more: nothing to hear changes
  EXPECT_EQ(device().listener_volume(), 0.f);
  EXPECT_TRUE(device().listener_paused());
  EXPECT_EQ(h->sound_face()->sprite, h->soundOff);
  tap("BtnSound");  // unmutes
  EXPECT_EQ(device().listener_volume(), 1.f);
  EXPECT_FALSE(device().listener_paused());
  EXPECT_EQ(h->sound_face()->sprite, h->soundOn);
}

TEST_F(MenuTest, TheToggleLeavesItsFaceAloneForAVolumeBetweenOnAndOff) {
  device().set_listener_volume(0.5f);
  open(kMenuScene);
  frame();
  const ui::Image* face = home().sound_face();
  EXPECT_EQ(face->sprite, home().soundOn) << "the face as built";
  device().set_listener_volume(0.f);
  open(kMenuScene);
  frame();
  EXPECT_EQ(home().sound_face()->sprite, home().soundOff);
}

TEST_F(MenuTest, TheBackKeyOnlyPlaysTheButtonSound) {
  prefs().set_int(keys::EL.name, 1);
  open(kMenuScene);
  let_click_end();
  ASSERT_FALSE(clicked());
  key_back();
  EXPECT_TRUE(clicked());
  frame(3);
  EXPECT_EQ(w.scene_name(), "Main Menu");
  EXPECT_FALSE(shown("QuitPrompt"));
  EXPECT_FALSE(shown("Amthanh"));
  EXPECT_FALSE(w.quit_requested());
  EXPECT_EQ(pref(keys::EL), 1);
  EXPECT_EQ(device().listener_volume(), 1.f);
}

// Over the menu the back key (Escape, or the controller's B) closes what is open, the prompt as
// its No does and the panel as its DONE does; only over the bare menu does it just click.
TEST_F(MenuTest, TheBackKeyClosesTheOpenPromptOrPanelAndNothingElse) {
  struct Case {
    const char* opener;
    const char* popup;
  };
  const Case cases[] = {{"Quit", "QuitPrompt"}, {"Settings", "Amthanh"}};
  for (const bool pad : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.popup) + (pad ? " by the pad's B" : " by Escape"));
      open(kMenuScene);
      tap(c.opener);
      ASSERT_TRUE(shown(c.popup));
      let_click_end();
      Input& in = w.service<Input>();
      in.begin_frame();
      if (pad)
        in.press_pad(PadButton::B);
      else
        in.press_key(Key::Back);
      w.frame(1.f / 60.f);
      EXPECT_FALSE(shown(c.popup));
      EXPECT_FALSE(clicked()) << "closing is silent, as its button is";
      frame(3);
      EXPECT_EQ(w.scene_name(), "Main Menu");
      EXPECT_FALSE(w.quit_requested());
      // Nothing is open now: the next press is the bare menu's click and opens nothing.
      key_back();
      EXPECT_TRUE(clicked());
      EXPECT_FALSE(shown("QuitPrompt"));
      EXPECT_FALSE(shown("Amthanh"));
    }
  }
}

// Where a phone store has the game's page (the Android build) Rate opens it.
TEST_F(MenuTest, RateOpensTheGamesStorePageWithTheClick) {
  Application::set_android(true);
  struct Back {
    ~Back() { Application::set_android(false); }
  } back;
  Application& app = Application::of(w);
  std::string opened;
  app.url_opener = [&](const std::string& url) {
    opened = url;
    return true;
  };
  open(kMenuScene);
  let_click_end();
  tap("BtnRate");
  EXPECT_TRUE(clicked());
  EXPECT_EQ(opened, app.store_address + app.package_identifier);
  ASSERT_EQ(app.opened_addresses().size(), 1u);
  EXPECT_EQ(w.scene_name(), "Main Menu");
}

// Where no phone store applies (the desktop, the browser) there is no Rate button, and the
// other two round buttons stand evenly about the middle; in the browser, whose page the game
// leaves rather than closing, QUIT reads LEAVE and so does the prompt.
TEST_F(MenuTest, WithoutAStoreThereIsNoRateAndTheBrowserLeavesInsteadOfQuitting) {
  for (const bool page : {false, true}) {
    SCOPED_TRACE(page ? "browser" : "desktop");
    Application::of(w).quits_to_page = page;
    open(kMenuScene);
    EXPECT_EQ(w.find("BtnRate"), nullptr);
    // Asked for by name all the same, Rate opens no phone store's page here.
    std::string opened;
    Application::of(w).url_opener = [&](const std::string& url) {
      opened = url;
      return true;
    };
    home().ActionBtnRateClick();
    EXPECT_EQ(opened, "");
    Application::of(w).url_opener = nullptr;
    const Entity* settings = w.find("Settings");
    const Entity* quit = w.find("Quit");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(quit, nullptr);
    const float left = settings->get<ui::LayoutBox>()->anchored_position().x;
    const float right = quit->get<ui::LayoutBox>()->anchored_position().x;
    EXPECT_FLOAT_EQ(left, -right);
    EXPECT_EQ(quit->find_child("Label")->get<ui::Text>()->text, page ? "LEAVE" : "QUIT");
    Entity* prompt = nullptr;
    for (Entity* e : w.entities())
      if (e && e->name == "QuitPrompt") prompt = e;
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->find_child("Panel")->find_child("Title")->get<ui::Text>()->text,
              page ? "LEAVE GAME?" : "QUIT GAME?");
  }
}

TEST_F(MenuTest, TheBannerIsShownOnlyWhenThereIsAnAdvertisingService) {
  open(kMenuScene);  // no service: the step finds none
  frame();
  EXPECT_EQ(w.find_service<Advertising>(), nullptr);
  ScriptedAdvertising& ads = ScriptedAdvertising::install(w);
  open(kMenuScene);
  frame();
  EXPECT_TRUE(ads.banner_shown());
}

TEST_F(MenuTest, TheSettingsPanelOpensAndClosesSilently) {
  open(kMenuScene);
  let_click_end();
  ASSERT_FALSE(shown("Amthanh"));
  tap("Settings");
  EXPECT_TRUE(shown("Amthanh"));
  EXPECT_FALSE(clicked());
  tap("Close");
  EXPECT_FALSE(shown("Amthanh"));
  EXPECT_FALSE(clicked());
  tap("Settings");
  tap_at({360.f, 40.f});  // a tap on the dimmed menu beside the panel closes it as well
  EXPECT_FALSE(shown("Amthanh"));
  EXPECT_EQ(w.scene_name(), "Main Menu");
}

// The volume and the switch are stored (and written) when set, shown again when the panel opens
// after a reload, and the game plays effects at that volume and keeps the camera still.
TEST_F(MenuTest, SettingsPersistAndTakeEffect) {
  open(kMenuScene);
  tap("Settings");
  Entity* slider_e = w.find("VolumeSlider");
  ASSERT_NE(slider_e, nullptr);
  ui::Slider* slider = slider_e->get<ui::Slider>();
  const Entity* area = slider_e->find_child("SlideArea");
  const auto c = area->get<ui::LayoutBox>()->pixel_corners();  // bottom-left, top-left, top-right, bottom-right
  const float y = (c[0].y + c[1].y) * 0.5f;
  const Vec2 at_40{c[0].x + (c[2].x - c[0].x) * 0.4f, y};
  drag({c[2].x - 4.f, y}, at_40);
  EXPECT_EQ(slider->value(), 40.f);
  EXPECT_EQ(pref(keys::SfxVolume), 40);
  EXPECT_EQ(w.find("VolumeValue")->get<ui::Text>()->text, "40%");
  EXPECT_TRUE(clicked()) << "the click at the new volume";
  EXPECT_FLOAT_EQ(ManagerSound::Ins->SoundBtn->get<AudioSource>()->volume, 0.4f);
  tap("ShakeSwitch");
  EXPECT_EQ(pref(keys::ScreenShake), 0);
  EXPECT_EQ(w.find("ShakeValue")->get<ui::Text>()->text, "OFF");

  // On disk.
  Prefs reread;
  reread.open(dir.file(Prefs::kFileName), false);
  EXPECT_EQ(keys::read(reread, keys::SfxVolume), 40);
  EXPECT_EQ(keys::read(reread, keys::ScreenShake), 0);

  // Shown again from the store.
  open(kMenuScene);
  tap("Settings");
  EXPECT_EQ(w.find("VolumeSlider")->get<ui::Slider>()->value(), 40.f);
  EXPECT_EQ(w.find("VolumeValue")->get<ui::Text>()->text, "40%");
  EXPECT_EQ(w.find("ShakeValue")->get<ui::Text>()->text, "OFF");
  const SettingsPanel* panel = w.find_component<SettingsPanel>();
  EXPECT_EQ(w.find("ShakeSwitch")->get<ui::Image>()->sprite, panel->switchOff);

  // In the level: effects at 40 % (the level's call at its start among them), and the camera
  // holds still through a shake.
  open("Lever1");
  SoundController* sounds = SoundController::Instance.get();
  ASSERT_NE(sounds, nullptr);
  // The source playing a clip, if one is.
  auto playing = [&](const ClipRef& clip) {
    for (const Ref<AudioSource>& r : sounds->Sources)
      if (r && r->clip == clip && r->is_playing()) return r;
    return Ref<AudioSource>();
  };
  ASSERT_TRUE(playing(sounds->Ready)) << "the level's call";
  EXPECT_FLOAT_EQ(playing(sounds->Ready)->volume, 0.4f);
  sounds->PlaySoundEffect(Sounds::enemydie);
  const Ref<AudioSource> blast = playing(sounds->enemydie);
  ASSERT_TRUE(blast);
  EXPECT_FLOAT_EQ(blast->volume, 0.4f);
  // A source that played at another volume takes the setting of its next effect.
  frame(120);
  ASSERT_FALSE(blast->is_playing());
  const std::size_t sources = sounds->Sources.size();
  prefs().set_int(keys::SfxVolume.name, 75);
  sounds->PlaySoundEffect(Sounds::star);
  const Ref<AudioSource> sparkle = playing(sounds->star);
  ASSERT_TRUE(sparkle);
  EXPECT_EQ(sounds->Sources.size(), sources) << "an idle source is taken again";
  EXPECT_FLOAT_EQ(sparkle->volume, 0.75f);
  CameraShake* shake = CameraShake::Ins.get();
  ASSERT_NE(shake, nullptr);
  const Vec3 rest = shake->transform().local_position();
  shake->shake = 0.5f;
  for (int i = 0; i < 10; ++i) {
    frame();
    EXPECT_EQ(shake->transform().local_position(), rest);
  }
  EXPECT_LT(shake->shake, 0.5f) << "the shake still runs down";
  prefs().set_int(keys::ScreenShake.name, 1);
  shake->shake = 0.5f;
  frame();
  EXPECT_NE(shake->transform().local_position(), rest);
}

// The vibration switch: on when nothing is stored, turned over by each press (stored, on disk
// too, with the click), shown again from the store when the panel opens after a reload.
TEST_F(MenuTest, TheVibrationSwitchIsStoredAndShownAgain) {
  open(kMenuScene);
  tap("Settings");
  const SettingsPanel* panel = w.find_component<SettingsPanel>();
  ASSERT_NE(panel, nullptr);
  auto shown_as = [&](const char* text) {
    const Entity* value = w.find("VibrationValue");
    const Entity* control = w.find("VibrationSwitch");
    const ui::Text* label = value ? value->get<ui::Text>() : nullptr;
    const ui::Image* image = control ? control->get<ui::Image>() : nullptr;
    if (!panel || !label || !image) {
      ADD_FAILURE() << "the panel, its vibration label or its switch is missing";
      return;
    }
    EXPECT_EQ(label->text, text);
    EXPECT_EQ(image->sprite, std::string(text) == "ON" ? panel->switchOn : panel->switchOff);
  };
  shown_as("ON");
  EXPECT_FALSE(prefs().has(keys::Vibration.name)) << "nothing written by opening the panel";
  let_click_end();
  tap("VibrationSwitch");
  EXPECT_EQ(pref(keys::Vibration), 0);
  EXPECT_TRUE(clicked());
  shown_as("OFF");
  EXPECT_EQ(pref(keys::ScreenShake), 1) << "the shake switch beside it is its own";
  frame();
  Prefs reread;
  reread.open(dir.file(Prefs::kFileName), false);
  EXPECT_EQ(keys::read(reread, keys::Vibration), 0);

  open(kMenuScene);
  tap("Settings");
  panel = w.find_component<SettingsPanel>();
  ASSERT_NE(panel, nullptr);
  shown_as("OFF");
  tap("VibrationSwitch");
  EXPECT_EQ(pref(keys::Vibration), 1);
  shown_as("ON");
}

// The difficulty row: a press stores its choice at once (on disk too) and shows it chosen; the
// map's tab names the difficulty in play; the next level plays at it and keeps it whatever the
// setting does meanwhile; a stored value out of range shows held to its range.
TEST_F(MenuTest, TheDifficultyRowStoresItsChoiceAndTheNextLevelPlaysAtIt) {
  const char* const buttons[] = {"DifficultyRelaxed", "DifficultyNormal", "DifficultyHard"};
  // Which button shows as the chosen one (in full colours): none shown is -1.
  auto shown_chosen = [&]() {
    int chosen = -1;
    for (int i = 0; i < 3; ++i)
      if (w.find(buttons[i])->get<ui::Button>()->normal_color == Color::white())
        chosen = chosen < 0 ? i : 99;  // two would be a fault
    return chosen;
  };
  open(kMenuScene);
  tap("Settings");
  EXPECT_EQ(shown_chosen(), 1) << "Normal on a fresh install";
  EXPECT_FALSE(prefs().has(keys::Difficulty.name)) << "opening the panel writes nothing";
  for (const int i : {2, 0, 1, 2}) {
    SCOPED_TRACE(buttons[i]);
    let_click_end();
    tap(buttons[i]);
    EXPECT_EQ(pref(keys::Difficulty), i);
    EXPECT_TRUE(clicked());
    EXPECT_EQ(shown_chosen(), i);
    Prefs reread;
    reread.open(dir.file(Prefs::kFileName), false);
    EXPECT_EQ(keys::read(reread, keys::Difficulty), i) << "written as it is chosen";
  }
  EXPECT_EQ(w.find(buttons[2])->find_child("Caption")->get<ui::Text>()->text, "HARD");
  EXPECT_EQ(w.find("DifficultyHint")->get<ui::Text>()->text, "stars and progress are shared");

  open(kMapScene);
  EXPECT_EQ(w.find("Difficulty")->find_child("Label")->get<ui::Text>()->text, "HARD");
  open(kLevelScene);
  const DifficultyRules hard = w.service<LevelDifficulty>().rules;
  EXPECT_EQ(w.service<LevelDifficulty>().level, Difficulty::Hard);
  EXPECT_EQ(healthBar::Instance->hit_damage(), hard.hit_damage);
  prefs().set_int(keys::Difficulty.name, 0);
  frame(10);
  EXPECT_EQ(w.service<LevelDifficulty>().level, Difficulty::Hard) << "the level in play keeps its difficulty";
  EXPECT_EQ(healthBar::Instance->hit_damage(), hard.hit_damage);
  open(kLevelScene);
  EXPECT_EQ(w.service<LevelDifficulty>().level, Difficulty::Relaxed) << "the next one reads the setting";
  EXPECT_LT(healthBar::Instance->hit_damage(), hard.hit_damage);

  // Stored out of range (a hand-edited file): shown, and played, as the nearer end.
  for (const auto& [stored, shown] : {std::pair{7, 2}, std::pair{-3, 0}}) {
    prefs().set_int(keys::Difficulty.name, stored);
    open(kMenuScene);
    tap("Settings");
    EXPECT_EQ(shown_chosen(), shown) << stored;
    open(kMapScene);
    EXPECT_EQ(w.find("Difficulty")->find_child("Label")->get<ui::Text>()->text, shown == 2 ? "HARD" : "RELAXED");
  }
}

// The run's --difficulty plays over the setting without changing it; the panel says so.
TEST_F(MenuTest, TheRunsDifficultyIsShownOnTheMapAndTheHintAndLeavesTheSettingAlone) {
  w.service<GameLaunch>().options.difficulty = Difficulty::Relaxed;
  prefs().set_int(keys::Difficulty.name, 2);
  open(kMenuScene);
  tap("Settings");
  EXPECT_EQ(w.find("DifficultyHint")->get<ui::Text>()->text, "this run plays RELAXED");
  EXPECT_EQ(w.find("DifficultyHard")->get<ui::Button>()->normal_color, Color::white()) << "the setting is shown";
  open(kMapScene);
  EXPECT_EQ(w.find("Difficulty")->find_child("Label")->get<ui::Text>()->text, "RELAXED");
  open(kLevelScene);
  EXPECT_EQ(w.service<LevelDifficulty>().level, Difficulty::Relaxed);
  EXPECT_EQ(pref(keys::Difficulty), 2);
}

TEST_F(MenuTest, TheVolumeIsStoredWhenThePanelClosesUnderAHeldSlider) {
  open(kMenuScene);
  tap("Settings");
  Entity* slider_e = w.find("VolumeSlider");
  const auto c = slider_e->find_child("SlideArea")->get<ui::LayoutBox>()->pixel_corners();
  Input& in = w.service<Input>();
  in.begin_frame();
  in.move_mouse({c[0].x + 1.f, (c[0].y + c[1].y) * 0.5f});
  in.press_mouse(0);
  w.frame(1.f / 60.f);
  ASSERT_EQ(slider_e->get<ui::Slider>()->value(), 0.f);
  home().ActionBtnExitClick();  // closed by another finger while the slider is held
  EXPECT_EQ(pref(keys::SfxVolume), 0);
  EXPECT_TRUE(prefs().has(keys::SfxVolume.name));
}

// The music volume has its slider under the effects one: shown from the store (80 % on a fresh
// one, where letting it go unmoved writes nothing), stored on release within 0 to 100, read back
// after a reload and given to the music through music_volume; the effects volume stays its own.
TEST_F(MenuTest, TheMusicVolumeSliderSitsUnderTheEffectsOneAndStoresItsSetting) {
  open(kMenuScene);
  tap("Settings");
  Entity* slider_e = w.find("MusicSlider");
  ASSERT_NE(slider_e, nullptr);
  ui::Slider* slider = slider_e->get<ui::Slider>();
  EXPECT_EQ(slider->value(), 80.f);
  EXPECT_EQ(w.find("MusicValue")->get<ui::Text>()->text, "80%");
  auto row_y = [&](const char* name) { return w.find(name)->get<ui::LayoutBox>()->pixel_corners()[0].y; };
  EXPECT_GT(row_y("MusicRow"), row_y("VolumeRow")) << "under the effects volume";
  EXPECT_LT(row_y("MusicRow"), row_y("ShakeRow")) << "above screen shake";

  const auto c = slider_e->find_child("SlideArea")->get<ui::LayoutBox>()->pixel_corners();
  const float y = (c[0].y + c[1].y) * 0.5f;
  auto at = [&](float share) { return Vec2{c[0].x + (c[2].x - c[0].x) * share, y}; };
  tap_at(at(0.8f));  // pressed and let go where it stands
  EXPECT_FALSE(prefs().has(keys::MusicVolume.name)) << "the default is not written to a fresh store";

  let_click_end();
  drag(at(0.8f), at(0.3f));
  EXPECT_EQ(slider->value(), 30.f);
  EXPECT_EQ(pref(keys::MusicVolume), 30);
  EXPECT_EQ(w.find("MusicValue")->get<ui::Text>()->text, "30%");
  EXPECT_TRUE(clicked()) << "the click as it is let go";
  EXPECT_FLOAT_EQ(music_volume(w), 0.3f);
  EXPECT_FALSE(prefs().has(keys::SfxVolume.name)) << "the effects volume is untouched";
  EXPECT_FLOAT_EQ(effects_volume(w), 1.f);
  Prefs reread;
  reread.open(dir.file(Prefs::kFileName), false);
  EXPECT_EQ(keys::read(reread, keys::MusicVolume), 30);

  // Past either end of the track it holds at the ends of the range.
  const struct {
    float share;
    int stored;
  } ends[] = {{1.4f, 100}, {-0.4f, 0}};
  for (const auto& e : ends) {
    drag(at(0.5f), at(e.share));
    EXPECT_EQ(prefs().get_int(keys::MusicVolume.name, -1), e.stored) << e.share;
  }

  tap("Close");
  prefs().set_int(keys::MusicVolume.name, 65);
  open(kMenuScene);
  tap("Settings");
  EXPECT_EQ(w.find("MusicSlider")->get<ui::Slider>()->value(), 65.f);
  EXPECT_EQ(w.find("MusicValue")->get<ui::Text>()->text, "65%");
}

// Like the effects volume, a music volume held while the panel closes is stored.
TEST_F(MenuTest, TheMusicVolumeIsStoredWhenThePanelClosesUnderAHeldSlider) {
  open(kMenuScene);
  tap("Settings");
  Entity* slider_e = w.find("MusicSlider");
  const auto c = slider_e->find_child("SlideArea")->get<ui::LayoutBox>()->pixel_corners();
  Input& in = w.service<Input>();
  in.begin_frame();
  in.move_mouse({c[2].x - 1.f, (c[0].y + c[1].y) * 0.5f});
  in.press_mouse(0);
  w.frame(1.f / 60.f);
  ASSERT_EQ(slider_e->get<ui::Slider>()->value(), 100.f);
  home().ActionBtnExitClick();
  EXPECT_EQ(pref(keys::MusicVolume), 100);
  EXPECT_FALSE(prefs().has(keys::SfxVolume.name));
}

TEST_F(MenuTest, QuitShowsThePromptNoHidesItYesQuits) {
  open(kMenuScene);
  let_click_end();
  tap("Quit");
  EXPECT_TRUE(shown("QuitPrompt"));
  EXPECT_TRUE(clicked());
  tap("BtnNo");
  EXPECT_FALSE(shown("QuitPrompt"));
  EXPECT_FALSE(w.quit_requested());
  tap("Quit");
  ASSERT_TRUE(shown("QuitPrompt"));
  tap("BtnYes");
  EXPECT_TRUE(w.quit_requested());
}

}  // namespace
}  // namespace sd::test
