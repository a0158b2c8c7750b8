// The end of a level: the win with its records and popup, the loss popup, and the buttons of
// both popups.
#include <string>

#include "platform/app/application.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/campaign_end.hpp"
#include "play/gameplay_controller.hpp"
#include "play/level_music.hpp"
#include "play/popups.hpp"
#include "play/ship_link.hpp"
#include "services/read_write_file.hpp"
#include "services/sound.hpp"
#include "services/win_record.hpp"
#include "words/pref_keys.hpp"
#include "words/scenes.hpp"

namespace sd {

namespace {

void write(const Ref<ui::Text>& label, int value) {
  // A label that is not set is skipped, so the win is still recorded without it.
  if (ui::Text* t = label.get()) t->text = std::to_string(value);
}

// False without a sound controller: the button's operation ends there.
bool play_button_sound() {
  SoundController* s = SoundController::Instance.get();
  if (!s) return false;
  s->PlaySoundEffect(Sounds::button);
  return true;
}

}  // namespace

// The last bound is inclusive, unlike the first two: 499 gives 0, 500 gives 1, 700 and 1800 give
// 2, 1801 gives 3.
int GamePlayController::stars_for_score(int score) {
  if (score < 500) return 0;
  if (score < 700) return 1;
  if (score <= 1800) return 2;
  return 3;
}

// --- Win -------------------------------------------------------------------------------------------

void GamePlayController::ShowWin() {
  // The win is recorded now, whole: a quit, a kill or a reload in the seconds before the popup
  // loses nothing. The popup keeps its timing.
  if (ShipLink* pc = ShipLink::Current.get()) {
    record_score(pc->score());
  } else {
    Prefs& prefs = world().service<Prefs>();
    const int next = saturating_add(levelgame, 1);
    if (keys::read(prefs, keys::MaxLevelAtWin) < next) prefs.set_int(keys::MaxLevel.name, next);
  }
  // The last level's win leads to the campaign's ending, on the map that opens next.
  if (levelgame >= kLastLevel) world().service<CampaignEnding>().due = true;
  if (LevelMusic* music = LevelMusic::Instance.get()) music->won();
  call_later("popUpWin", 1.5f);
}

void GamePlayController::record_score(int s) {
  coin = record_win(world(), WinResult{levelgame, s, stars_for_score(s), coin});
  recorded_score = s;
  win_recorded = true;
}

void GamePlayController::popUpWin() {
  if (isShowGameOver) return;  // the ship was lost meanwhile: the loss popup shows
  isShowWin = true;
  ShipLink* pc = ShipLink::Current.get();
  if (!pc) return;
  const int s = pc->score();
  // Stars picked up since the last kill raise the win's score: recorded again, the coins
  // rising by the difference.
  if (!win_recorded || s != recorded_score) record_score(s);
  write(ScorePlayer, s);
  const int stars = stars_for_score(s);
  const Ref<Entity>* images[3] = {&star1, &star2, &star3};
  for (int k = 0; k < stars; ++k)
    if (Entity* e = images[k]->get()) e->set_active(true);
  write(HightScore, keys::read(world().service<Prefs>(), keys::HighScore));
  write(Coin, coin);
  start_sequence(showpopup());
}

Sequence GamePlayController::showpopup() {
  co_await wait(2.f);
  Advertising* ads = world().find_service<Advertising>();
  if (ads) ads->hide_banner();
  if (Application::is_android() && ads) {
    // The callback may run after this controller is gone, so it holds a Ref and tests it instead
    // of using `this`. On this branch the popup opens only from the callback.
    ads->show_interstitial([self = Ref<GamePlayController>(this)] {
      if (GamePlayController* gc = self.get()) gc->ShowPopupWin();
    });
  } else {
    ShowPopupWin();
  }
}

void GamePlayController::ShowPopupWin() {
  if (Entity* e = youwon.get()) e->set_active(false);
  if (Entity* e = popUpWIn.get()) e->set_active(true);
}

// --- Loss ------------------------------------------------------------------------------------------

void GamePlayController::ShowLose() {
  if (LevelMusic* music = LevelMusic::Instance.get()) music->lost();
  call_later("ShowPopupLost", 0.15f);
}

void GamePlayController::ShowPopupLost() {
  if (Entity* e = popupLost.get()) e->set_active(true);
}

// --- Buttons ---------------------------------------------------------------------------------------

void GamePlayController::btnNextLevel() {
  // The stored number is tested, not the member: 59 still goes on to level 60, while 60 opens the
  // map.
  if (keys::read(world().service<Prefs>(), keys::levelgame) >= kLastLevel) {
    world().load_scene(kMapScene);
    return;
  }
  // Clones go back to the pool before the scene change is requested, while Trans still has them as
  // children.
  DeleteAllChild();
  if (!play_button_sound()) return;
  levelgame = saturating_add(levelgame, 1);
  // Must be stored before the scene loads, since the new controller takes its level from the prefs
  // and not from this object.
  world().service<Prefs>().set_int(keys::levelgame.name, levelgame);
  // PauseScreen may have left the scale at 0, which would carry over into the next level.
  world().time().time_scale = 1.f;
  world().load_scene(kLevelScene);
}

void GamePlayController::btnRestartLevel() {
  DeleteAllChild();
  if (!play_button_sound()) return;
  world().load_scene(kLevelScene);
  world().time().time_scale = 1.f;
}

void GamePlayController::btnLoadMapLever() {
  DeleteAllChild();
  if (!play_button_sound()) return;
  world().load_scene(kMapScene);
}

// --- Popup components ------------------------------------------------------------------------------

void PopUpCs::PauseScreen() {
  // The component's own flag decides, not the current time scale, so the first press after start
  // always pauses.
  paused = !paused;
  world().time().time_scale = paused ? 0.f : 1.f;
}

void PopUpWinCs::start() { world().tweens().scale(transform(), Vec3{1.f}, kScaleSeconds); }

}  // namespace sd
