#include "content/content.hpp"

#include "content/core_demo.hpp"
#include "content/level_scene.hpp"
#include "content/ui_demo.hpp"
#include "platform/app/app.hpp"
#include "services/object_pool.hpp"

namespace sd::content {

void register_scenes(World& world) {
  world.register_scene(kCoreDemoScene, build_core_demo);
  add_core_demo_report(world);
  register_level_support(world);
  world.register_scene(kUiDemoScene, build_ui_demo);
  world.service<RunReport>().add([](World&, JsonObject& o) {
    const ObjectPool* pool = ObjectPool::Instance.get();
    o.set("entities_pooled", pool ? pool->pooled_count() : std::size_t{0});
  });
}

// The level scene until the front end (main menu, level map) exists; it plays "levelgame".
std::string default_scene() { return kLevelScene; }

}  // namespace sd::content
