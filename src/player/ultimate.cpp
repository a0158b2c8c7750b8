#include "player/ultimate.hpp"

#include <vector>

#include "enemies/enemy.hpp"
#include "play/gameplay_controller.hpp"
#include "player/fight_link.hpp"
#include "player/health_bar.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"

namespace sd {

void UltimateBlast::Fire() {
  healthBar* hb = healthBar::Instance.get();
  if (!hb || !hb->UseUltimate()) return;
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || !gc->Trans) return;

  if (SoundController* s = SoundController::Instance.get()) s->PlaySoundEffect(Sounds::ulti);
  const Vec3 at = hb->transform().position();
  if (Entity* fx = effect.get()) {
    if (Entity* wave = ObjectPool::Get().Take(fx, at, Quat{1.f, 0.f, 0.f, 0.f})) {
      wave->transform().set_local_scale(fx->transform().local_scale());  // a pooled wave has grown before
      world().tweens().scale(wave->transform(), Vec3{wave_scale, wave_scale, 1.f}, wave_seconds);
    }
  }
  if (CameraShake* cam = CameraShake::Ins.get()) cam->shake = shake;

  // Gather first: giving back and killing change the controller's children.
  std::vector<Ref<Entity>> bullets;
  std::vector<Ref<EnemyCs>> enemies;
  for (Transform* t : gc->Trans->children()) {
    Entity& e = t->entity();
    if (!e.active_in_hierarchy()) continue;
    if (e.tag == "DanEnemy") bullets.emplace_back(&e);
    else if (EnemyCs* enemy = e.get<EnemyCs>(); enemy && !enemy->IsDie) enemies.emplace_back(enemy);
  }
  ObjectPool& pool = ObjectPool::Get();
  EffectController* effects = EffectController::Ins.get();
  for (const Ref<Entity>& b : bullets) {
    Entity* e = b.get();
    if (!e || !e->active_in_hierarchy()) continue;
    if (effects) pool.Take(effects->Triettieudan.get(), e->transform().position(), e->transform().rotation());
    pool.GiveBack(*e);
  }
  FightLink& fight = FightLink::of(world());
  for (const Ref<EnemyCs>& r : enemies)
    if (EnemyCs* e = r.get(); e && e->is_active_and_enabled() && !e->IsDie) fight.HieuHealth(*e, damage);
}

}  // namespace sd
