// What a dead enemy leaves behind: one draw per death picks a weapon pickup, one to three score
// stars or a heal pickup.
#include "play/gameplay_controller.hpp"
#include "services/object_pool.hpp"

namespace sd {

GamePlayController::Drop GamePlayController::drop_for(int r) {
  // Upper ends of the bands, out of 200 draws.
  if (r <= 10) return Drop::Gun0;
  if (r <= 20) return Drop::Gun1;
  if (r <= 30) return Drop::Gun2;
  if (r <= 39) return Drop::LevelUp;
  if (r <= 99) return Drop::OneStar;
  if (r <= 149) return Drop::TwoStars;
  if (r <= 189) return Drop::ThreeStars;
  return Drop::Heal;
}

void GamePlayController::SpawnItem(Transform& at) {
  const int r = world().random().range(0, kDropDraws - 1);
  spawn_drop(r, at);
}

void GamePlayController::spawn_drop(int r, const Transform& at) {
  ObjectPool& pool = ObjectPool::Get();
  const Vec3 p = at.position();
  const Quat q = at.rotation();
  const Vec3 side{0.2f, 0.f, 0.f};
  auto weapon = [&](std::size_t k) {
    if (k < ItemDan.size()) pool.Take(ItemDan[k].get(), p, q);
  };
  switch (drop_for(r)) {
    case Drop::Gun0: weapon(0); break;
    case Drop::Gun1: weapon(1); break;
    case Drop::Gun2: weapon(2); break;
    case Drop::LevelUp: weapon(3); break;
    case Drop::OneStar: pool.Take(StarDiem.get(), p, q); break;
    case Drop::TwoStars:
      if (!pool.Take(StarDiem.get(), p - side, q)) return;
      pool.Take(StarDiem.get(), p + side, q);
      break;
    case Drop::ThreeStars:
      if (!pool.Take(StarDiem.get(), p - side, q)) return;
      if (!pool.Take(StarDiem.get(), p + side, q)) return;
      pool.Take(StarDiem.get(), p, Quat{1.f, 0.f, 0.f, 0.f});
      break;
    case Drop::Heal: pool.Take(TangMau.get(), p, q); break;
  }
}

}  // namespace sd
