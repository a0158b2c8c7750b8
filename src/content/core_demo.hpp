#pragma once

#include "platform/core/world.hpp"

namespace sd::content {

// A scene for the engine alone: entities that spin, tween along a path and schedule calls.
inline constexpr const char* kCoreDemoScene = "Core Demo";
void build_core_demo(World& world);

}  // namespace sd::content
