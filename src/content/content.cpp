#include "content/content.hpp"

#include "content/core_demo.hpp"

namespace sd::content {

void register_scenes(World& world) { world.register_scene(kCoreDemoScene, build_core_demo); }

std::string default_scene() { return kCoreDemoScene; }

}  // namespace sd::content
