// What a dead enemy leaves behind.
#include "play/gameplay_controller.hpp"

namespace sd {

void GamePlayController::SpawnItem(Transform&) {}

}  // namespace sd
