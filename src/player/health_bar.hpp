// The ship's health panel: it takes the damage of enemy bullets, rams and the boss, keeps the
// health bar and the score label up to date, runs the invulnerability after a bullet hit and the
// shield, shows the shields and ultimates owned, and ends the level when the ship is lost.
// `Protect` sits on the shield bubble and stops enemy bullets while the shield is up.
//
// The contact hook runs PlayerChamEnemy, PlayerChamBoss and PlayerChamDanEnemy in that order; a
// contact matches one of them by tag (Cham: collides with). An enemy bullet ("DanEnemy") costs
// hit_damage() and a weapon level and starts Wait (kInvulnerableSeconds with the ship's collider
// off); a ram ("enemyShip") costs hit_damage(), kills the enemy through its EnemyDie and starts
// nothing; the boss body ("Boss_1") kills at once. Bullets and rams do nothing once the level is
// won. A death
// writes the score and the best score on the loss popup, sets isShowGameOver (the death sound
// plays as it is first set) and destroys the ship; a bullet death then asks the controller's ShowLose (after an
// interstitial on Android only), a ram or boss death opens the popup at once. Showprotected spends a shield and runs
// ShowKhien (the bubble Baoveobj with Protect, the collider off for kShieldSeconds); each of the
// two sequences switches the collider back on at its own end. The counts come from "Itemprotect"
// and "Itemulti" at start and are written back on every use. Counts above kMaxCountShown read
// "999+". The controller caps health at 100 on its next frame (heals add 20 uncapped).
#pragma once

#include <string>

#include "platform/core/world.hpp"
#include "play/ship_link.hpp"

namespace sd {

class Animator;
class CameraShake;
class Collider;
namespace ui {
class Text;
class Image;
}  // namespace ui

class healthBar : public ComponentOf<healthBar, HealthPanelLink> {
public:
  static Ref<healthBar> Instance;  // the panel created last

  float max_Health = 100.f;       // full health; fractions are cur_Health / max_Health
  Ref<Animator> animator;         // states "player" (normal) and "player1" (after a hit)
  Ref<Entity> Bar;                // holds the filled image of the health bar
  Ref<ui::Text> mangText;         // kept: an authored field; nothing reads it
  Ref<ui::Text> level;            // the level number
  Ref<ui::Text> ScorePlayer;      // the level score
  Ref<ui::Text> ScorePlayerLost;  // the score on the loss popup
  Ref<ui::Text> highScore;        // the best score on the loss popup
  float calhealth = 1.f;          // the fraction last written to the bar
  Ref<Entity> ExplosionEnemy;     // kept: an authored field; nothing reads it
  Ref<Entity> popUpLost;          // the loss popup
  Ref<Entity> ExplosionPlayer;    // at the ship when an enemy or the boss rams it (pooled)
  Ref<Entity> ExplosionStar;      // kept: an authored field; nothing reads it
  Ref<Entity> ExplosionItem;      // kept: an authored field; nothing reads it
  Ref<Entity> ExplosionDinhDan;   // at the ship when an enemy bullet hits it; also a bullet dissolving at a win
  Ref<Entity> ExplosionLost;      // the ship's death (pooled)
  Ref<Entity> player;             // the ship entity, destroyed at death
  Ref<ui::Text> textProtect;      // shields owned
  Ref<ui::Text> textUlti;         // ultimates owned
  int protect = 0;                // shields owned, read at start
  int ulti = 0;                   // ultimates owned, read at start
  int ScoreValueStar = 5;         // kept: an authored field; nothing reads it
  bool statusBaoVe = false;       // when true no contact hurts the ship; kept: authored, nothing sets it
  Ref<Entity> Baoveobj;           // the shield bubble

  // Seconds of the invulnerability after a bullet hit and of the shield.
  static constexpr float kInvulnerableSeconds = 5.f;
  static constexpr float kShieldSeconds = 5.f;
  // What an enemy bullet or a ram costs: the hit_damage of the level's difficulty
  // (play/difficulty.hpp; 35 at Normal).
  float hit_damage() const;
  static constexpr float kShake = 0.05f;
  // What the ship's hit asks of the phone or the controller (with the "Vibration" setting on): a
  // short knock for a bullet or a ram, a long full one for the boss's fatal touch.
  struct Pulse {
    int milliseconds;
    float strength;
  };
  static constexpr Pulse kHitPulse{70, 0.7f};
  static constexpr Pulse kDeathPulse{320, 1.f};
  // The most a count label shows in full; more reads "999+", so that the count fits its button.
  static constexpr int kMaxCountShown = 999;
  static std::string count_text(int count);

  healthBar();

  void on_create() override {
    Instance = this;
    HealthPanelLink::Current = this;
  }
  void show_score() override { ShowDiem(); }
  Entity* bullet_burst() const override { return ExplosionDinhDan.get(); }
  void start() override;
  void on_overlap_begin(Collider& other) override;

  void PlayerChamEnemy(Collider& other);
  void PlayerChamBoss(Collider& other);
  void PlayerChamDanEnemy(Collider& other);

  // Writes PlayerCs.Ins.ScorePlayer into the score label.
  void ShowDiem();
  // The fill amount of the bar's filled image; below 0 shows empty, above 1 full.
  void setHealthBar(float myHealth);
  void setHealthBarDefault();
  // An enemy bullet hit.
  void TruMau();
  // An enemy body hit; the argument is not used.
  void TruMauEnem(int scoreEnemy);
  // The "Protect" button: uses one shield.
  void Showprotected();
  // Spends one ultimate: false (and nothing changes) when none is owned or the level is over.
  bool UseUltimate();
  void ActivePlayer();

  Sequence Wait();
  Sequence ShowKhien();

  // The ship's own circle collider, which the invulnerability and the shield switch off.
  Collider* ship_collider() const;

private:
  float speed = 3.f;  // kept: an authored field; nothing reads it
  ui::Image* bar_image() const;
  // TruMau's steps; false when a missing gun controller ended them before the death test.
  bool bullet_hit();
  // The score and the best score on the loss popup.
  void show_loss_scores();
  // The feel of a hit beside the shake: the picture's jolt and the pulse.
  void struck(CameraShake& shake, Pulse pulse);
};

// On the shield bubble: an enemy bullet that touches it dissolves.
class Protect : public ComponentOf<Protect> {
public:
  Ref<Entity> explosion_Dan;  // shown where the shield stops a bullet (pooled)

  void on_overlap_begin(Collider& other) override;
};

}  // namespace sd
