// The game's scenes, by the names they are registered and loaded under.
#pragma once

namespace sd {

inline constexpr const char* kMenuScene = "Main Menu";  // the first scene
inline constexpr const char* kMapScene = "MapLevel";    // build index 1
inline constexpr const char* kLevelScene = "Lever1";    // every level, normal and endless

}  // namespace sd
