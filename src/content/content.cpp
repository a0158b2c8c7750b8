#include "content/content.hpp"

#include "content/core_demo.hpp"
#include "content/level_hud.hpp"
#include "content/level_scene.hpp"
#include "content/menu_scene.hpp"
#include "content/ui_demo.hpp"
#include "platform/app/app.hpp"
#include "services/object_pool.hpp"

namespace sd::content {

void register_scenes(World& world) {
  // Build order: the main menu first (index 0), the level map at index 1, the level scene, then
  // the demos.
  world.register_scene(kMenuScene, build_menu_scene);
  register_map_placeholder(world);
  register_level_support(world);
  world.register_scene(kCoreDemoScene, build_core_demo);
  world.register_scene(kUiDemoScene, build_ui_demo);
  world.service<RunReport>().add([](World&, JsonObject& o) {
    const ObjectPool* pool = ObjectPool::Instance.get();
    o.set("entities_pooled", pool ? pool->pooled_count() : std::size_t{0});
  });
}

std::string default_scene() { return kMenuScene; }

}  // namespace sd::content
