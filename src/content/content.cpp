#include "content/content.hpp"

#include "content/core_demo.hpp"
#include "content/ui_demo.hpp"

namespace sd::content {

void register_scenes(World& world) {
  world.register_scene(kCoreDemoScene, build_core_demo);
  world.register_scene(kUiDemoScene, build_ui_demo);
}

std::string default_scene() { return kUiDemoScene; }

}  // namespace sd::content
