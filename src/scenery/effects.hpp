// Short-lived visual feedback: the camera shake, the effect templates, explosion lifetimes.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

// Shakes the camera while `shake` lasts. With the screen-shake setting off ("ScreenShake" 0) the
// shake still counts down but the camera stays where it was.
//
// A jolt (the ship's hit) adds a heavier kick for `joltTime`: a swing that dies away, moving only
// the picture (the camera's picture_offset), never the camera, and drawing no random numbers, so
// a run plays the same with it as without it. The setting off keeps the picture still too.
class CameraShake : public ComponentOf<CameraShake> {
public:
  static Ref<CameraShake> Ins;

  Ref<Transform> camTransform;  // the shaken transform; its own entity's when not set
  float shake = 0.f;            // remaining shake, seconds of game time
  float shakeAmount = 0.7f;     // radius of the random offset
  float decreaseFactor = 1.f;
  Vec3 originalPos{0.f};
  float jolt = 0.f;          // remaining jolt, seconds of game time
  float joltTime = 0.24f;    // how long a jolt lasts
  float joltAmount = 0.22f;  // its first swing, world units
  float joltRate = 19.f;     // swings a second

  void on_create() override;
  void on_activate() override;
  void update() override;
  // Starts a jolt (a new one restarts it).
  void Jolt() { jolt = joltTime; }
  // Stops shake and jolt at once (the pause).
  void Still();

private:
  void run_jolt(bool allowed);
};

class EffectController : public ComponentOf<EffectController> {
public:
  static Ref<EffectController> Ins;

  Ref<Entity> Triettieudan;  // bullet-cancel effect
  Ref<Entity> EatItem;       // pickup effect
  Ref<Entity> Hoimau;        // heal effect

  void on_create() override { Ins = this; }
};

// On a pooled explosion: back to the pool one second after it is shown.
class explosions_script : public ComponentOf<explosions_script> {
public:
  explosions_script() { operation<&explosions_script::Destroyobj>("Destroyobj"); }
  void on_activate() override;
  // A showing cut short (the level gives every clone back) must not return it from the pool.
  void on_deactivate() override { cancel_calls("Destroyobj"); }
  void Destroyobj();
};

// On a plainly cloned explosion: destroyed two seconds after it starts.
class explosion_popup : public ComponentOf<explosion_popup> {
public:
  explosion_popup() { operation<&explosion_popup::Expire>("Expire"); }
  void start() override { call_later("Expire", 2.f); }
  void Expire() { world().destroy(entity()); }
};

}  // namespace sd
