#include "player/health_bar.hpp"

#include <string>

#include "enemies/enemy.hpp"
#include "platform/app/application.hpp"
#include "platform/input/haptics.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/animator.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/difficulty.hpp"
#include "play/gameplay_controller.hpp"
#include "player/fight_link.hpp"
#include "player/player.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"

namespace sd {

Ref<healthBar> healthBar::Instance;

namespace {

void write(const Ref<ui::Text>& label, int value) {
  if (ui::Text* t = label.get()) t->text = std::to_string(value);
}

void write_count(const Ref<ui::Text>& label, int count) {
  if (ui::Text* t = label.get()) t->text = healthBar::count_text(count);
}

// The ship is lost: the level is over, and the death is heard the first time (a second contact
// in the same step loses nothing more).
void mark_lost(GamePlayController& gc) {
  if (!gc.isShowGameOver)
    if (SoundController* sound = SoundController::Instance.get()) sound->PlaySoundEffect(Sounds::playerdie);
  gc.isShowGameOver = true;
}

// The button of the active scene entity `name`; null when there is none.
ui::Button* scene_button(World& w, const char* name) {
  Entity* e = w.find(name);
  return e ? e->get<ui::Button>() : nullptr;
}

}  // namespace

// Registers these methods under their names, so that they can be called by name, as the guns do
// with SpawnBullet.
healthBar::healthBar() {
  operation<&healthBar::Showprotected>("Showprotected");
  operation<&healthBar::setHealthBarDefault>("setHealthBarDefault");
  operation<&healthBar::ActivePlayer>("ActivePlayer");
}

float healthBar::hit_damage() const { return world().service<LevelDifficulty>().rules.hit_damage; }

// 999 reads "999" and 1000 reads "999+".
std::string healthBar::count_text(int count) {
  return count > kMaxCountShown ? std::to_string(kMaxCountShown) + "+" : std::to_string(count);
}

void healthBar::start() {
  world().service<Haptics>();  // made now (or the backend's kept), not at the first hit in play
  Prefs& prefs = world().service<Prefs>();
  protect = keys::read(prefs, keys::Itemprotect);
  ulti = keys::read(prefs, keys::Itemulti);
  write_count(textUlti, ulti);
  write_count(textProtect, protect);

  ui::Button* ultimate = scene_button(world(), "Ultimate");
  if (!ultimate) return;
  ultimate->interactable = ulti > 0;
  ui::Button* shield = scene_button(world(), "Protect");
  if (!shield) return;
  shield->interactable = protect > 0;

  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  write(level, gc->levelgame);
  if (Entity* bubble = Baoveobj.get()) bubble->set_active(false);
  gc->cur_Health = max_Health;
}

void healthBar::on_overlap_begin(Collider& other) {
  PlayerChamEnemy(other);
  PlayerChamBoss(other);
  PlayerChamDanEnemy(other);
}

Collider* healthBar::ship_collider() const { return entity().get<CircleCollider>(); }

ui::Image* healthBar::bar_image() const {
  Entity* bar = Bar.get();
  if (!bar) return nullptr;
  if (auto* img = bar->get<ui::Image>(); img && img->fit == ui::ImageFit::Fill) return img;
  for (Transform* t : bar->transform().children())
    if (auto* img = t->entity().get_in_children<ui::Image>(); img && img->fit == ui::ImageFit::Fill) return img;
  return nullptr;
}

void healthBar::setHealthBar(float myHealth) {
  if (ui::Image* img = bar_image()) img->set_fill_amount(myHealth);
}

// The value is a fraction, so 100 is far above 1 and simply shows a full bar.
void healthBar::setHealthBarDefault() { setHealthBar(100.f); }

void healthBar::ShowDiem() {
  PlayerCs* pc = PlayerCs::Ins.get();
  if (!pc) return;
  write(ScorePlayer, pc->ScorePlayer);
}

void healthBar::show_loss_scores() {
  if (PlayerCs* pc = PlayerCs::Ins.get()) write(ScorePlayerLost, pc->ScorePlayer);
  write(highScore, keys::read(world().service<Prefs>(), keys::HighScore));
}

// --- Contacts ----------------------------------------------------------------------------------

void healthBar::PlayerChamDanEnemy(Collider& other) {
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  if (gc->isShowWin || other.entity().tag != "DanEnemy" || statusBaoVe) return;
  if (!bullet_hit()) return;
  ObjectPool& pool = ObjectPool::Get();
  const Transform& t = transform();
  if (!pool.Take(ExplosionDinhDan.get(), t.position(), t.rotation())) return;
  // A bullet the pool did not hand out (an emitter's own) is destroyed by this.
  pool.GiveBack(other.entity());
  CameraShake* shake = CameraShake::Ins.get();
  if (!shake) return;
  shake->shake = kShake;
  struck(*shake, kHitPulse);
  start_sequence(Wait());
}

void healthBar::struck(CameraShake& shake, Pulse pulse) {
  shake.Jolt();  // seen only, and not with the screen-shake setting off
  if (keys::read(world().service<Prefs>(), keys::Vibration) == 0) return;
  world().service<Haptics>().pulse(pulse.milliseconds, pulse.strength);
}

void healthBar::TruMau() { bullet_hit(); }

bool healthBar::bullet_hit() {
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return false;
  gc->cur_Health -= hit_damage();
  calhealth = gc->cur_Health / max_Health;
  setHealthBar(calhealth);
  if (!FightLink::of(world()).ChangeLeverGunDown()) return false;
  if (gc->cur_Health > 0.f) return true;

  // The ship is lost to a bullet: the loss popup follows through ShowLose, after an advert on
  // Android.
  show_loss_scores();
  mark_lost(*gc);
  const Transform& t = transform();
  if (!ObjectPool::Get().Take(ExplosionLost.get(), t.position(), t.rotation())) return false;
  if (Entity* ship = player.get()) world().destroy(*ship);
  Advertising* ads = world().find_service<Advertising>();
  if (ads) ads->hide_banner();
  if (Application::is_android() && ads) {
    ads->show_interstitial([controller = GamePlayController::Instance] {
      if (GamePlayController* c = controller.get()) c->ShowLose();
    });
  } else {
    gc->ShowLose();
  }
  return true;
}

void healthBar::PlayerChamEnemy(Collider& other) {
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  if (gc->isShowWin || other.entity().tag != "enemyShip" || statusBaoVe) return;
  CameraShake* shake = CameraShake::Ins.get();
  if (!shake) return;
  shake->shake = kShake;
  struck(*shake, kHitPulse);
  EnemyCs* enemy = other.entity().get<EnemyCs>();
  if (!enemy) return;
  TruMauEnem(0);
  Entity* effect = ExplosionPlayer.get();
  if (!effect) return;
  const Transform& t = transform();
  ObjectPool::Get().Take(effect, t.position(), t.rotation());
  // The enemy's death scores, drops and counts down the wave like any other.
  enemy->EnemyDie();
}

void healthBar::TruMauEnem(int) {
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  gc->cur_Health -= hit_damage();
  calhealth = gc->cur_Health / max_Health;
  setHealthBar(calhealth);
  if (gc->cur_Health > 0.f) return;

  // Lost to a ram: the loss popup opens at once, with no advert.
  show_loss_scores();
  mark_lost(*gc);
  if (!ObjectPool::Get().Take(ExplosionLost.get(), Vec3{0.f}, Quat{1.f, 0.f, 0.f, 0.f})) return;
  if (Entity* popup = popUpLost.get()) popup->set_active(true);
  if (Entity* ship = player.get()) world().destroy(*ship);
}

void healthBar::PlayerChamBoss(Collider& other) {
  if (other.entity().tag != "Boss_1" || statusBaoVe) return;
  CameraShake* shake = CameraShake::Ins.get();
  if (!shake) return;
  shake->shake = kShake;
  struck(*shake, kDeathPulse);
  setHealthBar(0.f);
  if (!PlayerCs::Ins) return;
  show_loss_scores();
  GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  mark_lost(*gc);
  if (!ObjectPool::Get().Take(ExplosionLost.get(), Vec3{0.f}, Quat{1.f, 0.f, 0.f, 0.f})) return;
  if (Entity* popup = popUpLost.get()) popup->set_active(true);
  if (Entity* ship = player.get()) world().destroy(*ship);
  if (Entity* effect = ExplosionPlayer.get()) {
    const Transform& t = transform();
    ObjectPool::Get().Take(effect, t.position(), t.rotation());
  }
  world().time().time_scale = 1.f;
}

// --- Invulnerability and the shield ---------------------------------------------------------------

Sequence healthBar::Wait() {
  Animator* anim = animator.get();
  // Without an animator there is no invulnerability either, as the collider is switched off only
  // after this test.
  if (!anim) co_return;
  anim->play("player1");
  if (Collider* c = ship_collider()) c->set_enabled(false);
  co_await wait(kInvulnerableSeconds);
  // Both components are looked up again, since either may have gone during the five seconds of
  // waiting.
  if (Animator* a = animator.get()) a->play("player");
  if (Collider* c = ship_collider()) c->set_enabled(true);
}

void healthBar::Showprotected() {
  // Tested before the count drops: with one shield left the button goes dead, then 0 is shown and
  // stored. A missing button returns before anything is spent.
  if (protect <= 1) {
    ui::Button* button = scene_button(world(), "Protect");
    if (!button) return;
    button->interactable = false;  // the last shield
  }
  protect -= 1;
  write_count(textProtect, protect);
  world().service<Prefs>().set_int(keys::Itemprotect.name, protect);
  start_sequence(ShowKhien());
}

Sequence healthBar::ShowKhien() {
  if (Entity* bubble = Baoveobj.get()) bubble->set_active(true);
  // With the ship's collider off, the bubble's own Protect component deals with the bullets.
  if (Collider* c = ship_collider()) c->set_enabled(false);
  co_await wait(kShieldSeconds);
  if (Entity* bubble = Baoveobj.get()) bubble->set_active(false);
  if (Collider* c = ship_collider()) c->set_enabled(true);
}

bool healthBar::UseUltimate() {
  GamePlayController* gc = GamePlayController::Instance.get();
  // Every refusal comes before the count changes, so a false result costs the player nothing.
  if (!gc || gc->isShowWin || gc->isShowGameOver || ulti <= 0) return false;
  if (ulti <= 1) {
    ui::Button* button = scene_button(world(), "Ultimate");
    if (!button) return false;
    button->interactable = false;  // the last ultimate
  }
  ulti -= 1;
  write_count(textUlti, ulti);
  world().service<Prefs>().set_int(keys::Itemulti.name, ulti);
  // Only the spending is done here; true tells the caller to carry out the ultimate.
  return true;
}

void healthBar::ActivePlayer() {
  entity().set_active(true);
  transform().set_position({0.f, -2.f, 0.f});
}

// --- The shield bubble ---------------------------------------------------------------------------

void Protect::on_overlap_begin(Collider& other) {
  if (other.entity().tag != "DanEnemy") return;
  Entity* effect = explosion_Dan.get();
  if (!effect) return;
  ObjectPool::Get().Take(effect, transform().position(), Quat{1.f, 0.f, 0.f, 0.f});
  ObjectPool::Get().GiveBack(other.entity());
}

}  // namespace sd
