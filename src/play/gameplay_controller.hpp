// The level scene's central component: every gameplay component reaches it.
#pragma once

#include "platform/world.hpp"

namespace sd {

class GamePlayController : public Behaviour<GamePlayController> {
public:
  static Ref<GamePlayController> Instance;  // the controller created last

  // The controller's own transform: the parent of every clone the object pool hands out.
  Ref<Transform> Trans;

  void awake() override;
};

}  // namespace sd
