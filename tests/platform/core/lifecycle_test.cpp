// Lifecycle order, references after destruction, cloning and scene changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/world.hpp"

namespace sd {
namespace {

// A name with a number after it.
std::string numbered(std::string prefix, int n) {
  prefix += std::to_string(n);
  return prefix;
}

std::vector<std::string>* g_log = nullptr;

class Probe : public ComponentOf<Probe> {
public:
  std::string label;
  explicit Probe(std::string l = "") : label(std::move(l)) {}
  void on_create() override { log("create"); }
  void on_activate() override { log("enable"); }
  void start() override { log("start"); }
  void update() override { log("update"); }
  void on_deactivate() override { log("disable"); }
  void on_destroy() override { log("destroy"); }

private:
  void log(const char* what) {
    if (g_log) g_log->push_back(label + ":" + what);
  }
};

class LifecycleTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_log = &log;
    world.make_current();
  }
  void TearDown() override { g_log = nullptr; }
  void frame() { world.frame(1.f / 60.f); }
  World world;
  std::vector<std::string> log;
};

TEST_F(LifecycleTest, SceneLoadCreatesAllThenActivatesAllThenStartsBeforeFirstTick) {
  world.register_scene("S", [](World& w) {
    Entity& a = w.create("A");
    a.add<Probe>().label = "a";
    Entity& b = w.create("B", &a.transform());
    b.add<Probe>().label = "b";
    Entity& off = w.create("Off");
    off.add<Probe>().label = "off";
    off.set_active(false);
  });
  world.load_scene("S");
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a:create", "b:create", "a:enable", "b:enable", "a:start", "b:start",
                                           "a:update", "b:update"}));
  log.clear();
  world.find("A")->set_active(false);
  EXPECT_EQ(log, (std::vector<std::string>{"a:disable", "b:disable"}));
  log.clear();
  frame();
  EXPECT_TRUE(log.empty()) << "inactive components do not tick";
}

TEST_F(LifecycleTest, InactiveEntityIsCreatedOnFirstActivationAndStartsOnce) {
  Entity& e = world.create("E");
  e.set_active(false);
  e.add<Probe>().label = "e";
  EXPECT_TRUE(log.empty());
  e.set_active(true);
  frame();
  e.set_active(false);
  e.set_active(true);
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"e:create", "e:enable", "e:start", "e:update", "e:disable", "e:enable",
                                           "e:update"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringFrameStartsNextFrame) {
  Entity& e = world.create("E");
  e.add<Probe>("e");  // hooks run inside add
  EXPECT_EQ(log, (std::vector<std::string>{"e:create", "e:enable"}));
  log.clear();
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"e:start", "e:update"}));
}

// An update that a component gets from its base class ticks like its own.
class TickingBase : public Component {
public:
  std::string label;
  void update() override {
    if (g_log) g_log->push_back(label + ":update");
  }
};
class InheritsUpdate : public ComponentOf<InheritsUpdate, TickingBase> {};

TEST_F(LifecycleTest, UpdatesRunInActivationOrderThroughDisablesAndInheritedUpdates) {
  std::vector<Component*> probes;
  for (int i = 0; i < 12; ++i) {
    Entity& e = world.create(numbered("E", i));
    if (i % 4 == 3) {
      auto& c = e.add<InheritsUpdate>();
      c.label = std::to_string(i);
      probes.push_back(&c);
    } else {
      probes.push_back(&e.add<Probe>(std::to_string(i)));
    }
  }
  frame();
  log.clear();
  // Switched off, some on again (they tick last now, in the order they came back).
  for (int i : {1, 2, 5, 6, 7, 9, 10}) probes[static_cast<std::size_t>(i)]->set_enabled(false);
  for (int i : {6, 1}) probes[static_cast<std::size_t>(i)]->set_enabled(true);
  log.clear();
  for (int f = 0; f < 2; ++f) {
    frame();
    std::vector<std::string> ticks;
    for (const auto& l : log)
      if (l.find(":update") != std::string::npos) ticks.push_back(l.substr(0, l.find(':')));
    EXPECT_EQ(ticks, (std::vector<std::string>{"0", "3", "4", "8", "11", "6", "1"})) << "frame " << f;
    log.clear();
  }
}

TEST_F(LifecycleTest, DestructionIsDeferredThenRefsReadAbsent) {
  Entity& parent = world.create("P");
  Probe& p = parent.add<Probe>();
  p.label = "p";
  Entity& child = world.create("C", &parent.transform());
  Ref<Entity> pref = &parent, cref = &child;
  Ref<Probe> comp = &p;
  Ref<Transform> tref = &child.transform();
  frame();
  log.clear();
  world.destroy(parent);
  EXPECT_TRUE(pref && cref && comp) << "still there until the end of the frame";
  frame();
  EXPECT_FALSE(pref);
  EXPECT_FALSE(cref) << "children go with their parent";
  EXPECT_FALSE(comp);
  EXPECT_FALSE(tref);
  EXPECT_EQ(comp.get(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"p:update", "p:disable", "p:destroy"}));
  EXPECT_EQ(world.find("P"), nullptr);

  // A new object in the freed slot is not mistaken for the old one.
  Entity& again = world.create("New");
  EXPECT_FALSE(pref);
  EXPECT_NE(Ref<Entity>(&again), pref);
}

// The id-only handle callbacks capture: plain data (a std::function keeps it in place), and it
// reads absent once its target is destroyed, also after the slot is used again.
static_assert(std::is_trivially_copyable_v<IdRef<Probe>>);
TEST_F(LifecycleTest, AnIdRefReadsAbsentOnceItsTargetIsDestroyed) {
  Entity& e = world.create("E");
  Probe& p = e.add<Probe>();
  const IdRef<Probe> held(&p);
  const IdRef<Probe> none(nullptr);
  EXPECT_EQ(held.get(), &p);
  EXPECT_EQ(none.get(), nullptr);
  frame();
  world.destroy(e);
  EXPECT_EQ(held.get(), &p) << "still there until the end of the frame";
  frame();
  EXPECT_EQ(held.get(), nullptr);
  Entity& again = world.create("Again");
  Probe& q = again.add<Probe>();
  EXPECT_EQ(held.get(), nullptr) << "a new object in the freed slot is not the old one";
  EXPECT_EQ(IdRef<Probe>(&q).get(), &q);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsEntity) {
  Entity& e = world.create("E");
  Probe& p = e.add<Probe>();
  Ref<Probe> ref = &p;
  world.destroy(p);
  frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(e.get<Probe>(), nullptr);
  EXPECT_EQ(world.find("E"), &e);
}

// A family of component classes: made with ComponentOf at every level, below a base of its own,
// and a class derived without ComponentOf.
class Plain : public ComponentOf<Plain> {};
class Middle : public ComponentOf<Middle> {};
class Leaf : public ComponentOf<Leaf, Middle> {};
class Heir : public Leaf {};
class LooseBase : public Component {};
class Loose : public ComponentOf<Loose, LooseBase> {};

TEST_F(LifecycleTest, GetFindsTheFirstComponentOfAClassOrOfAnyClassDerivedFromIt) {
  Entity& mixed = world.create("Mixed");
  Plain& plain = mixed.add<Plain>();
  Leaf& leaf = mixed.add<Leaf>();
  Heir& later_heir = mixed.add<Heir>();
  Loose& loose = mixed.add<Loose>();
  Entity& lone = world.create("Lone");
  Heir& heir = lone.add<Heir>();
  Entity& empty = world.create("Empty");
  struct Case {
    const char* what;
    const Component* got;
    const Component* want;
  };
  const Case cases[] = {
      {"its own class", mixed.get<Plain>(), &plain},
      {"its own class, ahead of a class derived from it", mixed.get<Leaf>(), &leaf},
      {"a base made with ComponentOf", mixed.get<Middle>(), &leaf},
      {"a class derived without ComponentOf, past its base", mixed.get<Heir>(), &later_heir},
      {"a base of its own", mixed.get<LooseBase>(), &loose},
      {"a class below a base of its own", mixed.get<Loose>(), &loose},
      {"the base of all", mixed.get<Component>(), &plain},
      {"its base made with ComponentOf", lone.get<Leaf>(), &heir},
      {"two floors up", lone.get<Middle>(), &heir},
      {"a class of another family", lone.get<Plain>(), nullptr},
      {"a class of another family, below a base of its own", lone.get<Loose>(), nullptr},
      {"an entity with no component", empty.get<Middle>(), nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// A component holding refs inside and outside its own hierarchy.
class Holder : public ComponentOf<Holder> {
public:
  Ref<Entity> child;
  Ref<Probe> child_probe;
  Ref<Entity> outside;
  std::vector<Ref<Entity>> list;
  Ref<Holder> self;
};

TEST_F(LifecycleTest, CloneRemapsRefsIntoTheCloneAndKeepsOutsideRefs) {
  Entity& scene_thing = world.create("Ship");
  Entity& tpl = world.create_template("Enemy");
  Entity& gun = world.create("Gun", &tpl.transform());
  Entity& laser = world.create("Laser", &gun.transform());
  Probe& laser_probe = laser.add<Probe>();
  Holder& h = tpl.add<Holder>();
  h.child = &laser;
  h.child_probe = &laser_probe;
  h.outside = &scene_thing;
  h.list = {&gun, &laser, &scene_thing};
  h.self = &h;
  EXPECT_FALSE(tpl.active_in_tree());
  EXPECT_TRUE(tpl.is_template());

  Entity& clone = world.clone(tpl);
  Holder* ch = clone.get<Holder>();
  ASSERT_NE(ch, nullptr);
  Entity* cgun = clone.find_child("Gun");
  ASSERT_NE(cgun, nullptr);
  Entity* claser = cgun->find_child("Laser");
  ASSERT_NE(claser, nullptr);
  EXPECT_EQ(ch->child.get(), claser);
  EXPECT_EQ(ch->child_probe.get(), claser->get<Probe>());
  EXPECT_EQ(ch->outside.get(), &scene_thing);
  ASSERT_EQ(ch->list.size(), 3u);
  EXPECT_EQ(ch->list[0].get(), cgun);
  EXPECT_EQ(ch->list[1].get(), claser);
  EXPECT_EQ(ch->list[2].get(), &scene_thing);
  EXPECT_EQ(ch->self.get(), ch);
  EXPECT_TRUE(clone.active_in_tree());
  // The template is untouched.
  EXPECT_EQ(h.child.get(), &laser);
  EXPECT_FALSE(laser.active_in_tree());
}

TEST_F(LifecycleTest, CloneAtPositionRunsHooksAfterPlacement) {
  class WhereAmI : public ComponentOf<WhereAmI> {
  public:
    Vec3 seen{-1.f};
    void on_activate() override { seen = transform().position(); }
  };
  Entity& tpl = world.create_template("T");
  tpl.add<WhereAmI>();
  Entity& parent = world.create("Parent");
  Entity& c = world.clone(tpl, &parent.transform(), {1.f, 2.f, 0.f}, Quat{1, 0, 0, 0});
  EXPECT_EQ(c.get<WhereAmI>()->seen, Vec3(1.f, 2.f, 0.f));
  EXPECT_EQ(c.parent(), &parent);
}

TEST_F(LifecycleTest, SceneChangeDestroysSceneEntitiesButKeepsSurvivors) {
  world.register_scene("One", [](World& w) {
    w.create("Old").add<Probe>().label = "old";
    Entity& keep = w.create("Keep");
    keep.add<Probe>().label = "keep";
    w.keep_across_scenes(keep);
  });
  world.register_scene("Two", [](World& w) { w.create("New").add<Probe>().label = "new"; });
  world.load_scene("One");
  frame();
  Ref<Entity> keep = world.find("Keep");
  Ref<Entity> old = world.find("Old");
  log.clear();
  ASSERT_TRUE(world.load_scene(1));
  frame();
  EXPECT_EQ(world.scene_name(), "Two");
  EXPECT_FALSE(old);
  ASSERT_TRUE(keep);
  EXPECT_NE(world.find("New"), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"old:disable", "old:destroy", "new:create", "new:enable", "new:start",
                                           "keep:update", "new:update"}));
  EXPECT_FALSE(world.load_scene("Nowhere"));
}

TEST_F(LifecycleTest, DestructionAskedForBeforeASceneChangeHappensOnce) {
  world.register_scene("One", [](World& w) {
    w.create("Gone").add<Probe>().label = "gone";
    w.create("Part").add<Probe>().label = "part";
    Entity& keep = w.create("Keep");
    keep.add<Probe>().label = "keep";
    w.keep_across_scenes(keep);
  });
  world.register_scene("Two", [](World&) {});
  world.load_scene("One");
  frame();
  Entity* keep = world.find("Keep");
  // Both wait for the end of the frame; the scene change of the next frame comes first.
  world.destroy(*world.find("Gone"));
  world.destroy(*world.find("Part")->get<Probe>());
  Probe& keep_probe = *keep->get<Probe>();
  world.destroy(keep_probe);
  world.load_scene("Two");
  log.clear();
  frame();
  EXPECT_EQ(world.find("Gone"), nullptr);
  EXPECT_EQ(keep->get<Probe>(), nullptr) << "a survivor's component still goes";
  EXPECT_EQ(std::count(log.begin(), log.end(), "gone:destroy"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "part:destroy"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "keep:destroy"), 1);
}

TEST_F(LifecycleTest, ReparentingChangesActivityAndKeepsWorldPose) {
  Entity& a = world.create("A");
  a.transform().set_position({1.f, 0.f, 0.f});
  a.transform().set_rotation(euler_z(90.f));
  Entity& b = world.create("B");
  b.transform().set_position({1.f, 1.f, 0.f});
  b.transform().set_parent(&a.transform());
  EXPECT_NEAR(b.transform().position().x, 1.f, 1e-5f);
  EXPECT_NEAR(b.transform().position().y, 1.f, 1e-5f);
  EXPECT_NEAR(b.transform().local_position().x, 1.f, 1e-5f);  // (0,1) turned back by -90 degrees
  EXPECT_NEAR(b.transform().local_position().y, 0.f, 1e-5f);
  a.set_active(false);
  EXPECT_FALSE(b.active_in_tree());
  b.transform().set_parent(nullptr);
  EXPECT_TRUE(b.active_in_tree());
  // A cycle is refused.
  a.transform().set_parent(&b.transform());
  b.transform().set_parent(&a.transform());
  EXPECT_EQ(b.parent(), nullptr);
}

TEST_F(LifecycleTest, ChildrenKeepTheirOrderAsOthersLeaveAndReturn) {
  Entity& parent = world.create("Parent");
  Entity& elsewhere = world.create("Elsewhere");
  std::vector<Entity*> kids;
  kids.reserve(10);
  for (int i = 0; i < 10; ++i) kids.push_back(&world.create(numbered("C", i), &parent.transform()));
  auto names = [&] {
    std::string out;
    for (std::size_t i = 0; i < parent.child_count(); ++i) {
      const Transform* t = parent.transform().child(i);
      EXPECT_EQ(t->sibling_index(), i);
      out += t->entity().name + " ";
    }
    return out;
  };
  kids[0]->transform().set_parent(&elsewhere.transform());
  kids[4]->transform().set_parent(nullptr);
  kids[5]->transform().set_parent(&elsewhere.transform());
  world.destroy(*kids[8]);
  frame();
  kids[4]->transform().set_parent(&parent.transform());  // back: at the end
  EXPECT_EQ(names(), "C1 C2 C3 C6 C7 C9 C4 ");
  EXPECT_EQ(parent.find_child("C9"), kids[9]);
  EXPECT_EQ(parent.transform().children().size(), 7u);
  for (Entity* k : {kids[1], kids[2], kids[3], kids[6], kids[7], kids[9], kids[4]}) k->transform().set_parent(nullptr);
  EXPECT_EQ(parent.child_count(), 0u);
  kids[7]->transform().set_parent(&parent.transform());
  EXPECT_EQ(names(), "C7 ");
}

TEST_F(LifecycleTest, FindSeesActiveEntitiesOnly) {
  Entity& e = world.create("Thing");
  e.tag = "Player";
  EXPECT_EQ(world.find("Thing"), &e);
  EXPECT_EQ(world.first_tagged("Player"), &e);
  e.set_active(false);
  EXPECT_EQ(world.find("Thing"), nullptr);
  EXPECT_EQ(world.first_tagged("Player"), nullptr);
}

}  // namespace
}  // namespace sd
