#include "play/gameplay_controller.hpp"

namespace sd {

Ref<GamePlayController> GamePlayController::Instance;

void GamePlayController::awake() {
  Instance = this;
  Trans = &transform();
}

}  // namespace sd
