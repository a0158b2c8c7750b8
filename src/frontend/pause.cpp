#include "frontend/pause.hpp"

#include <string>

#include "frontend/hud.hpp"
#include "platform/app/application.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "player/player.hpp"
#include "scenery/effects.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"

namespace sd {

Pause::Pause() {
  operation<&Pause::PauseScreen>("PauseScreen");
  operation<&Pause::ShowPopupPause>("ShowPopupPause");
  operation<&Pause::btnResume>("btnResume");
}

void Pause::start() {
  if (Entity* popup = popUpPause.get()) popup->set_active(false);
}

void Pause::update() {
  const Input* in = world().find_service<Input>();
  if (in && in->key_down(Key::Back)) PauseScreen();
  // Losing focus pauses, as a call coming in does on a phone; coming back leaves it paused.
  const bool focused = Application::of(world()).focused();
  if (was_focused_ && !focused && !checktrue) PauseScreen();
  was_focused_ = focused;
}

bool Pause::level_over() {
  const GamePlayController* gc = GamePlayController::Instance.get();
  return gc && (gc->isShowWin || gc->isShowGameOver);
}

std::string Pause::level_text() const {
  if (const WaveCounter* counter = waves.get()) return "Endless: wave " + std::to_string(counter->wave());
  return "Level: " + std::to_string(keys::read(world().service<Prefs>(), keys::levelgame));
}

void Pause::PauseScreen() {
  if (level_over()) return;
  // A shake under way would otherwise last for as long as the game stands still.
  if (CameraShake* shake = CameraShake::Ins.get()) shake->Still();
  checktrue = true;
  if (ui::Text* t = ShowLevel.get()) t->text = level_text();
  if (PlayerCs* pc = PlayerCs::Ins.get()) pc->isPlay = false;
  Advertising* ads = world().find_service<Advertising>();
  if (ads) ads->hide_banner();
  if (Application::is_android() && ads) {
    ads->show_interstitial([self = Ref<Pause>(this)] {
      if (Pause* p = self.get()) p->ShowPopupPause();
    });
  } else {
    ShowPopupPause();
  }
}

void Pause::ShowPopupPause() {
  if (level_over()) {
    // Won or lost while the advert showed: the result goes on, and nothing stays paused.
    checktrue = false;
    if (PlayerCs* pc = PlayerCs::Ins.get()) pc->isPlay = true;
    return;
  }
  if (Entity* popup = popUpPause.get()) popup->set_active(true);
  world().time().time_scale = 0.f;
}

void Pause::btnResume() {
  if (level_over()) return;
  if (SoundController* s = SoundController::Instance.get()) s->PlaySoundEffect(Sounds::button);
  checktrue = false;
  world().time().time_scale = 1.f;
  if (PlayerCs* pc = PlayerCs::Ins.get()) pc->isPlay = true;
  if (Entity* popup = popUpPause.get()) popup->set_active(false);
}

}  // namespace sd
