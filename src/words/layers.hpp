// Collision layers of the level scene: which kinds of body meet which is set where the level
// scene is built; the autopilot reads bodies by these layers.
#pragma once

namespace sd::layers {

inline constexpr int Ship = 8;
inline constexpr int Enemy = 9;
inline constexpr int EnemyBullet = 10;
inline constexpr int PlayerShot = 11;
inline constexpr int Pickup = 12;
inline constexpr int Area = 13;

}  // namespace sd::layers
