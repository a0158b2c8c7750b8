#include "content/pickups.hpp"

#include <string>

#include "content/art/art.hpp"
#include "content/level_scene.hpp"
#include "content/level_templates.hpp"
#include "content/looks.hpp"
#include "platform/physics/physics.hpp"
#include "player/pickups.hpp"

namespace sd::content {
namespace {

// A trigger on the pickup layer with a falling body.
void pickup_body(Entity& e, float radius, float gravity_scale) {
  e.layer = layers::Pickup;
  auto& c = e.add<CircleCollider>();
  c.radius = radius;
  c.is_trigger = true;
  auto& body = e.add<Body>();
  body.set_gravity_scale(gravity_scale);
}

}  // namespace

void make_pickup_templates(World& w, LevelTemplates& out) {
  out.ItemDan.clear();
  for (int id = 0; id < art::kPickupKinds; ++id) {
    Entity& t = w.create_template("ItemDan" + std::to_string(id));
    t.tag = "ItemBullet";
    give_look(t, art::pickup_name(id), 16);
    pickup_body(t, 0.22f, 0.1f);
    t.get<Body>()->set_kinematic(true);  // falls once it is in play
    Entity& spin = w.create("Xoay", &t.transform());
    give_look(spin, art::pickup_spin_name(id), 15);
    ItemBullet& item = t.add<ItemBullet>();
    item.ID = id;
    item.Xoay = &spin;
    out.ItemDan.emplace_back(&t);
  }

  Entity& star = w.create_template("StarDiem");
  star.tag = "StarDiem";
  give_look(star, "star_score", 16);
  pickup_body(star, 0.2f, 0.3f);
  star.add<JewellCs>();
  out.StarDiem = &star;

  Entity& heal = w.create_template("TangMau");
  give_look(heal, "heal", 16);
  pickup_body(heal, 0.22f, 0.1f);
  heal.add<UpBloodCs>();
  out.TangMau = &heal;
}

}  // namespace sd::content
