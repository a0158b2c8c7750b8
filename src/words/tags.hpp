// Tags of entities, as contact handlers and readers of the level test them.
#pragma once

namespace sd::tags {

inline constexpr const char* Player = "Player";              // the ship
inline constexpr const char* BulletPlayer = "BulletPlayer";  // the ship's shots and rockets
inline constexpr const char* DanEnemy = "DanEnemy";          // enemy bullets, the emitters' too
inline constexpr const char* EnemyShip = "enemyShip";        // enemy bodies
inline constexpr const char* Boss = "Boss_1";                // the authored boss
inline constexpr const char* ItemBullet = "ItemBullet";      // weapon pickups
inline constexpr const char* StarDiem = "StarDiem";          // score stars
inline constexpr const char* Eat = "Eat";                    // the ship's collector of heal pickups
inline constexpr const char* MangBaove = "MangBaove";        // a pickup collected without effect

}  // namespace sd::tags
