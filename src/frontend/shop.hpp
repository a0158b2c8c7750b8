// The item shop (ItemBonus: one offer each) and the level map's buttons (ControlMapLevelBtnCs).
//
// Every offer costs 1000 coins. A purchase without the "money" label ends before anything
// changes; counts at the largest integer are not raised; the power offer shows "MAX" and turns its
// button off at kMaxPower. ControlMapLevelBtnCs sets time scale 1 at start; its back button
// (sound, then "Main Menu") and the back key or the controller's B (no sound) leave the map.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/entity.hpp"
#include "platform/ui/ui.hpp"

namespace sd {

// One offer of the shop: shields, ultimates, or a power upgrade of the ship's shots. Coins are
// "Money"; the balance is also shown by the label of the entity named "money".
class ItemBonus : public ComponentOf<ItemBonus> {
public:
  enum class TypeItem : std::int32_t {
    Type1 = 0,  // ultimate
    Type2 = 1,  // shield
    Type3 = 2,  // power upgrade: +1 "ScoreDan" (damage per hit of every shot and rocket, on enemies
                // and on the boss; the laser beam is not a shot), up to kMaxPower
  };
  static constexpr int kMaxPower = 40;
  static constexpr const char* kMoneyLabel = "money";

  TypeItem _typeItem = TypeItem::Type1;
  int Cost = 1000;
  Ref<ui::Text> TxtCost;
  Ref<ui::Text> TxtSumItem;
  Ref<ui::Button> BtnBuy;  // the power offer's button, turned off once the upgrade is full
  int sumUlti = 0;
  int sumProtect = 0;
  int sumPower = 0;
  int MaxMoney = 0;

  ItemBonus();
  void start() override;

  void ItemProtectClick();
  void ItemUltiClick();
  void ItemPowerClick();

  // Writes a balance into the "money" label; false when there is no such label.
  static bool ShowMoney(World& world, int coins);

private:
  // Spends Cost on one more of `count` (stored under `key`), if fewer than `most` are owned.
  void buy(int& count, std::string_view key, int most);
  void show_count();
};

class ControlMapLevelBtnCs : public ComponentOf<ControlMapLevelBtnCs> {
public:
  Ref<ui::Button> BtnBack;

  ControlMapLevelBtnCs();
  void start() override;
  void update() override;
  void ActionBtnBackClick();
};

}  // namespace sd
