#include "boss/boss_flight.hpp"

#include <algorithm>

#include "boss/boss.hpp"
#include "platform/core/coro.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/boss_banner.hpp"
#include "play/gameplay_controller.hpp"
#include "play/level_music.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/player.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"

namespace sd {

// --- BossFlight --------------------------------------------------------------------------------

void BossFlight::start() {
  // The ship meets a boss with everything it has: its boss armament comes on, as it does when a
  // boss-class enemy arrives.
  if (PlayerCs* player = PlayerCs::Ins.get())
    if (Entity* armament = player->bullet.get()) armament->set_active(true);
  if (SoundController* sound = SoundController::Instance.get()) sound->PlaySoundEffect(Sounds::BossWarning);
  if (BossBanner* banner = BossBanner::Instance.get()) banner->announce();
  if (LevelMusic* music = LevelMusic::Instance.get()) music->boss_entered(entity());
  if (sweep.empty()) return;
  const IdRef<BossFlight> self(this);
  world().tweens().move(transform(), sweep.front(), entry_seconds).on_complete([self] {
    if (BossFlight* f = self.get()) f->enter_loop();
  });
}

void BossFlight::enter_loop() {
  if (leaving_ || sweep.size() < 2) return;
  world().tweens().path(transform(), sweep, sweep_seconds).ease(Ease::Linear).loops(-1, LoopType::Restart);
}

void BossFlight::update() {
  BossCs* boss = entity().get<BossCs>();
  if (!boss) return;
  if (!bar_shown_) {
    // The level's bar is hidden while no boss-class enemy is about, so the boss's copy of it
    // starts hidden too: this boss shows its own.
    bar_shown_ = true;
    if (Transform* bar = boss->mauboss.get()) bar->entity().set_active(true);
  }
  if (boss->dead()) {
    if (!death_shown_) show_death();
    return;
  }
  const GamePlayController* gc = GamePlayController::Instance.get();
  if (gc && gc->isShowWin && !leaving_) leave();
}

void BossFlight::show_death() {
  death_shown_ = true;
  world().tweens().kill(transform());
  // An empty bar left hanging where nothing is any more reads as a fault: it fades with the blast.
  if (BossCs* boss = entity().get<BossCs>())
    if (Transform* bar = boss->mauboss.get()) bar->entity().add<BarFade>().seconds = bar_fade;
  const Vec3 at = transform().position();
  if (Entity* boom = Explosion.get()) {
    // One great blast and four smaller ones about the hull.
    struct Burst {
      Vec3 offset;
      float scale;
    };
    static constexpr Burst bursts[] = {{{0.f, 0.f, 0.f}, 3.2f},
                                       {{-0.9f, 0.25f, 0.f}, 1.5f},
                                       {{0.9f, 0.2f, 0.f}, 1.5f},
                                       {{-0.4f, -0.45f, 0.f}, 1.2f},
                                       {{0.5f, -0.4f, 0.f}, 1.2f}};
    for (const Burst& b : bursts) {
      Entity* e = ObjectPool::Get().Take(boom, at + b.offset, Quat{1.f, 0.f, 0.f, 0.f});
      if (e) e->transform().set_local_scale({b.scale, b.scale, 1.f});
    }
  }
  if (CameraShake* shake = CameraShake::Ins.get()) shake->shake = std::max(shake->shake, death_shake);
  if (SoundController* sound = SoundController::Instance.get()) sound->PlaySoundEffect(Sounds::enemydie);
}

void BossFlight::leave() {
  leaving_ = true;
  if (BossCs* boss = entity().get<BossCs>()) boss->cancel_calls();  // no more volleys
  world().tweens().kill(transform());
  const Vec3 at = transform().position();
  const IdRef<BossFlight> self(this);
  world().tweens().move(transform(), {at.x, leave_height, at.z}, leave_seconds).ease(Ease::InQuad).on_complete([self] {
    if (BossFlight* f = self.get()) f->world().destroy(f->entity());
  });
}

void BarFade::update() {
  elapsed_ += world().time().delta_time;
  const float left = seconds > 0.f ? std::clamp(1.f - elapsed_ / seconds, 0.f, 1.f) : 0.f;
  // The frame and the fill (the bar's children).
  if (auto* image = entity().get<ui::Image>()) image->color.a = left;
  for (Transform* c : transform().children())
    if (auto* image = c->entity().get<ui::Image>()) image->color.a = left;
  if (left <= 0.f) world().destroy(entity());
}

// --- BossArrival -------------------------------------------------------------------------------

bool BossArrival::places(int level) const { return std::find(levels.begin(), levels.end(), level) != levels.end(); }

void BossArrival::start() {
  if (keys::read(world().service<Prefs>(), keys::EL) != 0) return;  // not in endless mode
  const GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc || !boss || !places(gc->levelgame)) return;
  start_sequence(arrive());
}

Sequence BossArrival::arrive() {
  auto over = [] {
    const GamePlayController* gc = GamePlayController::Instance.get();
    return !gc || gc->isShowWin || gc->isShowGameOver;
  };
  co_await until([this, over] {
    const SpawnEnemyPath* spawner = SpawnEnemyPath::Ins.get();
    return over() || (spawner && spawner->_indexTurnEnemy > after_waves);
  });
  if (over()) co_return;
  co_await wait(delay);
  if (over()) co_return;
  GamePlayController* gc = GamePlayController::Instance.get();
  Entity* tpl = boss.get();
  if (!gc || !gc->Trans || !tpl) co_return;
  placed_ = &world().clone(*tpl, gc->Trans.get(), appear, Quat{1.f, 0.f, 0.f, 0.f});
}

}  // namespace sd
