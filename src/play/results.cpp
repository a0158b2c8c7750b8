// The end of a level: the win and the loss.
#include "platform/storage/prefs.hpp"
#include "play/gameplay_controller.hpp"
#include "services/pref_keys.hpp"

namespace sd {

void GamePlayController::ShowWin() {
  Prefs& prefs = world().service<Prefs>();
  if (keys::read(prefs, keys::MaxLevelAtWin) < levelgame + 1) prefs.set_int(keys::MaxLevel.name, levelgame + 1);
  invoke("popUpWin", 1.5f);
}

void GamePlayController::popUpWin() { isShowWin = true; }

void GamePlayController::ShowLose() {}

}  // namespace sd
