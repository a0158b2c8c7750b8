// The player's ship: relative drag steering inside a band of the view, steering by the keyboard
// and a game controller at a steady speed inside the same band, the level score, the active gun
// and the testing keys; and PlayerController, a plain mouse drag that keeps the grab offset and
// knows no band.
//
// Drag: a press (mouse button 0, or touch 0 beginning) records the pointer and takes the ship's
// position as the drag target; every held-mouse frame and every frame touch 0 moves adds the
// pointer's movement to the target. The ship eases towards it by speed x frame time of the way
// (at most all of it), only while the target lies strictly inside -_maxX < x < _maxX,
// 0.3 - _maxY < y < _maxY - 0.5; outside, the ship waits and the target keeps collecting, so an
// overshoot must be taken back. The target must also lie outside the keep-out rectangles (the
// HUD's item buttons, grown by the ship's size), which the keys slide the ship along. Mouse blocks run before touch
// blocks, so a platform that reports a touch as a mouse press too eases twice. Keys and stick move the ship held just
// inside the same band (a ship outside is never pushed further out) and the drag target follows it. Testing keys, only
// with --test-keys: B levels the active gun up, Q and E pick guns 0 and 1. Start selects gun 0; without a GunController
// the set-up stops and the band stays empty.
#pragma once

#include "platform/core/world.hpp"
#include "platform/storage/prefs.hpp"
#include "play/ship_link.hpp"

namespace sd {

class Collider;

// Four limits of a rectangle in world units.
struct Boundary {
  float xMin = 0.f;
  float xMax = 0.f;
  float yMin = 0.f;
  float yMax = 0.f;
};

class PlayerCs : public ComponentOf<PlayerCs, ShipLink> {
public:
  static Ref<PlayerCs> Ins;  // the ship created last

  int ScorePlayer = 0;                      // the level score
  Ref<Transform> top, bottom, left, right;  // kept: authored fields; nothing reads them
  bool isPlay = false;                      // set once started; the pause clears and sets it
  int id = 0;                               // projectile kind of the spread emitter
  int status = 1;                           // volley pattern of the spread emitter
  float speedPlayer = 30.f;                 // kept: an authored field; nothing reads it
  float speed = 0.f;                        // drag follow rate: each step covers speed x frame time of the way left
  // World units a second under the arrow keys, WASD, the d-pad or a stick leaned all the way
  // (diagonals too: the direction is made one long).
  float steerSpeed = 7.f;
  Boundary boundary;
  Ref<Entity> Explosion;  // kept: an authored field; nothing reads it
  int petSelect = 0;      // kept: an authored field; nothing reads it
  Vec2 oldPos{0.f};       // pointer's world point at the previous drag step
  Vec2 newPos{0.f};       // kept, with distance and playerPos: authored fields nothing reads
  Vec2 distance{0.f};
  Vec3 playerPos{0.f};
  Vec2 PlayerPos{0.f};  // the drag target
  Ref<Entity> bullet;   // switched on when a boss-class enemy begins its loop
  int IdGun = 0;        // the active gun: 0, 1 or 2
  int HeartNum = 0;     // 3 once created; kept: an authored field, nothing reads it

  // Rectangles of the view the ship's centre stays out of, in world units: the HUD's item buttons
  // grown by the ship's half size, so the ship never covers them (set by the level's HUD each
  // frame; an empty one, xMin >= xMax, keeps nothing out). The drag target must lie outside them
  // as it must lie inside the band, and the keys slide the ship along their edges.
  Boundary keep_out[2];
  bool kept_out(Vec2 p) const;

  float max_x() const { return _maxX; }
  float max_y() const { return _maxY; }
  Vec3 accepted_target() const { return abc; }

  void on_create() override;
  void start() override;
  void update() override;

  int score() const override { return ScorePlayer; }
  void add_score(int points) override { ScorePlayer = saturating_add(ScorePlayer, points); }
  int active_gun() const override { return IdGun; }
  Entity* rocket_launcher() const override { return bullet.get(); }

  // Each makes gun n the only active gun, then records it in IdGun; false (and IdGun unchanged)
  // when there is no gun controller or it could not reach gun n's slot.
  bool ChangeGun0();
  bool ChangeGun1();
  bool ChangeGun2();
  void Die() {}

  // Pickups
  void on_overlap_begin(Collider& other) override;  // EatItemBull, then EatItemSupport
  void EatItemBull(Collider& other);
  void EatItemSupport(Collider& other);

private:
  bool change_gun(int n);
  // Returns whether a pointer pressed or moved this frame.
  bool drag_step();
  void begin_drag(Vec2 pointer);
  void move_rule(Vec2 pointer);
  // The keys and the controller, in frames in which no pointer pressed or moved (the input used
  // last wins).
  void steer_step();
  void shortcuts();

  float _maxX = 0.f;  // half the visible width
  float _maxY = 0.f;  // half the visible height
  Vec3 abc{0.f};      // the last drag target that passed the band test
};

class PlayerController : public ComponentOf<PlayerController> {
public:
  float speed = 0.f;  // follow rate, as PlayerCs::speed

  bool dragging() const { return isDragging; }

  void start() override;
  void update() override;

private:
  Ref<Transform> player;
  bool isDragging = false;
  Vec2 offset{0.f};
};

}  // namespace sd
