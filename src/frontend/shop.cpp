#include "frontend/shop.hpp"

#include <climits>
#include <string>

#include "platform/input/input.hpp"
#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"
#include "words/scenes.hpp"

namespace sd {

namespace {

constexpr int kPrice = 1000;

void write(const Ref<ui::Text>& label, const std::string& text) {
  if (ui::Text* t = label.get()) t->text = text;
}

std::string power_text(int level) { return std::to_string(level) + "/" + std::to_string(ItemBonus::kMaxPower); }

}  // namespace

// --- ItemBonus -------------------------------------------------------------------------------------

ItemBonus::ItemBonus() {
  operation<&ItemBonus::ItemProtectClick>("ItemProtectClick");
  operation<&ItemBonus::ItemUltiClick>("ItemUltiClick");
  operation<&ItemBonus::ItemPowerClick>("ItemPowerClick");
}

bool ItemBonus::ShowMoney(World& world, int coins) {
  Entity* e = world.find(kMoneyLabel);
  ui::Text* label = e ? e->get<ui::Text>() : nullptr;
  if (!label) return false;
  label->text = std::to_string(coins);
  return true;
}

void ItemBonus::start() {
  const Prefs& prefs = world().service<Prefs>();
  sumUlti = keys::read(prefs, keys::Itemulti);
  sumProtect = keys::read(prefs, keys::Itemprotect);
  sumPower = keys::read(prefs, keys::ScoreDan);
  Cost = kPrice;
  show_count();
  write(TxtCost, std::to_string(Cost));
  if (_typeItem == TypeItem::Type3 && sumPower >= kMaxPower) {
    write(TxtCost, "MAX");
    if (ui::Button* b = BtnBuy.get()) b->interactable = false;
  }
  // The balance is on show from the moment the shop opens.
  ShowMoney(world(), keys::read(prefs, keys::Money));
}

void ItemBonus::show_count() {
  switch (_typeItem) {
    case TypeItem::Type1: write(TxtSumItem, std::to_string(sumUlti)); break;
    case TypeItem::Type2: write(TxtSumItem, std::to_string(sumProtect)); break;
    case TypeItem::Type3: write(TxtSumItem, power_text(sumPower)); break;
  }
}

void ItemBonus::buy(int& count, std::string_view key, int most) {
  Prefs& prefs = world().service<Prefs>();
  MaxMoney = keys::read(prefs, keys::Money);
  if (MaxMoney < Cost || Cost < 0) return;  // too few coins: nothing happens
  if (count >= most) return;                // nothing more to buy
  // Without the balance label the purchase ends before anything changes, so the count on show
  // never runs ahead of what is stored.
  const Entity* balance = world().find(kMoneyLabel);
  if (!balance || !balance->get<ui::Text>()) return;
  count += 1;
  MaxMoney -= Cost;
  show_count();
  ShowMoney(world(), MaxMoney);
  prefs.set_int(keys::Money.name, MaxMoney);
  prefs.set_int(key, count);
}

void ItemBonus::ItemProtectClick() { buy(sumProtect, keys::Itemprotect.name, INT_MAX); }

void ItemBonus::ItemUltiClick() { buy(sumUlti, keys::Itemulti.name, INT_MAX); }

void ItemBonus::ItemPowerClick() {
  buy(sumPower, keys::ScoreDan.name, kMaxPower);
  if (sumPower >= kMaxPower) {
    write(TxtCost, "MAX");
    if (ui::Button* b = BtnBuy.get()) b->interactable = false;
  }
}

// --- ControlMapLevelBtnCs --------------------------------------------------------------------------

ControlMapLevelBtnCs::ControlMapLevelBtnCs() {
  operation<&ControlMapLevelBtnCs::ActionBtnBackClick>("ActionBtnBackClick");
}

void ControlMapLevelBtnCs::start() {
  world().time().time_scale = 1.f;
  if (ui::Button* b = BtnBack.get()) {
    b->on_click.add_listener([self = Ref<ControlMapLevelBtnCs>(this)] {
      if (ControlMapLevelBtnCs* c = self.get()) c->ActionBtnBackClick();
    });
  }
}

void ControlMapLevelBtnCs::update() {
  if (world().service<Input>().back_down()) world().load_scene(kMenuScene);
}

void ControlMapLevelBtnCs::ActionBtnBackClick() {
  ManagerSound* sound = ManagerSound::Ins.get();
  if (!sound) return;
  sound->PlaySoundButton();
  world().load_scene(kMenuScene);
}

}  // namespace sd
