#pragma once

#include "platform/core/world.hpp"

namespace sd::content {

// A scene for the engine alone: entities that spin, tween along a path and schedule calls.
inline constexpr const char* kCoreDemoScene = "Core Demo";
void build_core_demo(World& world);
// Report keys of the demo: demo_ticks and demo_checksum; once per world.
void add_core_demo_report(World& world);

}  // namespace sd::content
