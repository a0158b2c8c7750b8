// The ship's health panel.
#pragma once

#include "platform/world.hpp"

namespace sd {

class healthBar : public Behaviour<healthBar> {
public:
  static Ref<healthBar> Instance;

  Ref<Entity> ExplosionDinhDan;  // the small effect of an enemy bullet dissolving at a win

  void awake() override { Instance = this; }
  // Writes the score into the score label.
  void ShowDiem();
};

}  // namespace sd
