// The item shop (ItemBonus: one offer each) and the level map's buttons (ControlMapLevelBtnCs).
//
// A card's offer is its row of words/offers.hpp, found by its type: the price, the key, the most
// it may own. A purchase without the "money" label ends before anything changes; counts at the
// row's most are not raised; a sale chimes and a refusal (too few coins, or the most owned)
// buzzes, on ManagerSound; a row that shows its most (the power upgrade) reads "MAX" and turns
// its button off there. ControlMapLevelBtnCs sets time scale 1 at start; its back button
// (sound, then "Main Menu") leaves the map, and so does the back key or the controller's B (no
// sound) unless something is open over the map: then it closes that, the topmost first (the
// campaign's ending, else the shop).
#pragma once

#include <cstdint>

#include "platform/core/entity.hpp"
#include "platform/ui/ui.hpp"
#include "words/offers.hpp"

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
  static constexpr int kMaxPower = offers::kMaxPower;
  static constexpr const char* kMoneyLabel = "money";

  TypeItem _typeItem = TypeItem::Type1;
  int Cost = 1000;
  Ref<ui::Text> TxtCost;
  Ref<ui::Text> TxtSumItem;
  Ref<ui::Button> BtnBuy;  // turned off once a row that shows its most is full
  int sumUlti = 0;
  int sumProtect = 0;
  int sumPower = 0;
  int sumOther = 0;  // the count of a card whose row is none of the three above
  int MaxMoney = 0;

  ItemBonus();
  void start() override;

  void ItemProtectClick();
  void ItemUltiClick();
  void ItemPowerClick();
  // Buys one of the card's own offer (the operation of rows added after the first three).
  void BuyOffer();

  // Writes a balance into the "money" label; false when there is no such label.
  static bool ShowMoney(World& world, int coins);

private:
  // Spends Cost on one more of the row's count, if fewer than its most are owned.
  void buy(const offers::Offer* row);
  int& count_of(const offers::Offer& row);
  void show_count();
  void show_full();  // "MAX" and the button off, for a row that shows its most and is full
};

class ControlMapLevelBtnCs : public ComponentOf<ControlMapLevelBtnCs> {
public:
  Ref<ui::Button> BtnBack;
  Ref<ui::Popup> shop;  // closed by the back key while it is up

  ControlMapLevelBtnCs();
  void start() override;
  void update() override;
  void ActionBtnBackClick();
};

}  // namespace sd
