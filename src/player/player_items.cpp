// What the ship gains from the pickups it touches: weapon pickups switch guns or raise the
// active gun's level, stars add to the score, and two kinds are only collected.
#include "platform/physics/physics.hpp"
#include "platform/storage/prefs.hpp"
#include "play/gameplay_controller.hpp"
#include "player/fight_link.hpp"
#include "player/health_bar.hpp"
#include "player/pickups.hpp"
#include "player/player.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"

namespace sd {

namespace {
constexpr int kStarScore = 20;

// Every pickup but the score star (which has a sound of its own) is heard as it is taken.
void heard_pickup() {
  if (SoundController* sound = SoundController::Instance.get()) sound->PlaySoundEffect(Sounds::eat);
}
}  // namespace

void PlayerCs::on_overlap_begin(Collider& other) {
  EatItemBull(other);
  EatItemSupport(other);
}

void PlayerCs::EatItemBull(Collider& other) {
  Entity& item = other.entity();
  if (item.tag != "ItemBullet") return;
  EffectController* effects = EffectController::Ins.get();
  if (!effects) return;
  if (!ObjectPool::Get().Take(effects->EatItem.get(), transform().position(), transform().rotation())) return;
  const ItemBullet* pickup = item.get<ItemBullet>();
  if (!pickup) return;
  FightLink& guns = FightLink::of(world());
  const int id = pickup->ID;
  if (id >= 0 && id <= 3) {
    // A pickup that names the active gun, and the level-up pickup, raise the level; one that
    // names another gun switches to it at the level that gun kept.
    const bool raise = id == 3 || id == IdGun;
    const bool done = raise ? guns.ChangeLeverGun() : guns.ChangeGun(*this, id);
    if (!done) return;
  }
  heard_pickup();
  // Destroyed, not given back to the pool; its own contact handler does the same.
  world().destroy(item);
}

void PlayerCs::EatItemSupport(Collider& other) {
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || gc->isShowWin) return;
  Entity& item = other.entity();
  ObjectPool& pool = ObjectPool::Get();
  const bool rocket = item.name.find("TangRocket") != std::string::npos;
  if (rocket || item.tag == "MangBaove") heard_pickup();
  if (rocket) pool.GiveBack(item);
  if (item.tag == "MangBaove") pool.GiveBack(item);
  if (item.tag != "StarDiem") return;
  SoundController* sound = SoundController::Instance.get();
  if (!sound) return;
  sound->PlaySoundEffect(Sounds::star);
  ScorePlayer = saturating_add(ScorePlayer, kStarScore);
  healthBar* hb = healthBar::Instance.get();
  if (!hb) return;
  hb->ShowDiem();
  pool.GiveBack(item);
}

}  // namespace sd
