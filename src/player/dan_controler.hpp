// DanControler: a player projectile that flies straight along its own up axis, and the holder of
// the damage the boss takes from every player shot (`Instance->scoreDan`: the projectile created
// last). Every player projectile template carries one: on the ship's gun shots it has speed 0
// (their own shot component moves them), on rockets it is their flight after the spread.
//
// The power upgrade bought in the shop ("ScoreDan") is added once to a projectile: when it
// starts, to `scoreDan` and to the damage its Bullet_Player deals to enemies. A pooled clone
// starts only once, so the bonus never stacks; since the pool keeps its clones for the whole
// run, a clone taken again after the stored value changed (an upgrade bought between levels)
// trades its old bonus for the new one instead.
#pragma once

#include <cstdint>

#include "platform/core/world.hpp"

namespace sd {

class DanControler : public ComponentOf<DanControler> {
  Ref<Transform> _trans;  // its own transform, taken when created

public:
  enum class TypeDan : std::int32_t { Dan1 = 0, Dan2 = 1, Dan3 = 2, Dan4 = 3 };

  TypeDan _typeDan = TypeDan::Dan1;  // the projectile's kind
  // The projectile component created last that still exists; the boss reads its scoreDan.
  static inline Ref<DanControler> Instance;
  float speed = 5.f;  // world units per second along its own up axis
  int scoreDan = 0;   // damage value: the boss takes Instance->scoreDan per hit
  int bonuspow = 0;   // the damage bonus read from "ScoreDan"

  DanControler() = default;
  DanControler(const DanControler& o);
  ~DanControler() override;

  void on_create() override;    // becomes Instance
  void on_activate() override;  // joins the gameplay controller's clones; a changed bonus is traded
  void start() override;        // the bonus, once per entity
  void update() override;       // straight flight
  void on_destroy() override;   // Instance falls back to the newest projectile still alive

  // The damage values without the bonus, as authored (valid once started).
  int base_scoreDan() const { return base_dan_; }

private:
  void apply_bonus(int bonus);
  void unlink();

  bool bonus_applied_ = false;
  int base_dan_ = 0;   // scoreDan before the bonus
  int base_shot_ = 0;  // the Bullet_Player's damage before the bonus
  // Projectiles that have been created and still exist, oldest first (intrusive, no allocation).
  DanControler* older_ = nullptr;
  DanControler* newer_ = nullptr;
  bool listed_ = false;
  static inline DanControler* newest_ = nullptr;
};

}  // namespace sd
