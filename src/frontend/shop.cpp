#include "frontend/shop.hpp"

#include <string>

#include "frontend/ending.hpp"
#include "frontend/toast.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"
#include "words/scenes.hpp"

namespace sd {

namespace {

void write(const Ref<ui::Text>& label, const std::string& text) {
  if (ui::Text* t = label.get()) t->text = text;
}

std::string count_text(const offers::Offer& row, int count) {
  return row.shows_most ? std::to_string(count) + "/" + std::to_string(row.most) : std::to_string(count);
}

// The shop's answer to a press of a buy button: the sale's chime or the refusal's buzz.
void answer(Sounds sound) {
  if (ManagerSound* manager = ManagerSound::Ins.get()) manager->PlaySound(sound);
}

}  // namespace

// --- ItemBonus -------------------------------------------------------------------------------------

ItemBonus::ItemBonus() {
  operation<&ItemBonus::ItemProtectClick>("ItemProtectClick");
  operation<&ItemBonus::ItemUltiClick>("ItemUltiClick");
  operation<&ItemBonus::ItemPowerClick>("ItemPowerClick");
  operation<&ItemBonus::BuyOffer>("BuyOffer");
}

bool ItemBonus::ShowMoney(World& world, int coins) {
  Entity* e = world.find(kMoneyLabel);
  ui::Text* label = e ? e->get<ui::Text>() : nullptr;
  if (!label) return false;
  label->text = std::to_string(coins);
  return true;
}

int& ItemBonus::count_of(const offers::Offer& row) {
  switch (static_cast<TypeItem>(row.type)) {
    case TypeItem::Type1: return sumUlti;
    case TypeItem::Type2: return sumProtect;
    case TypeItem::Type3: return sumPower;
  }
  return sumOther;
}

void ItemBonus::start() {
  const Prefs& prefs = world().service<Prefs>();
  sumUlti = keys::read(prefs, keys::Itemulti);
  sumProtect = keys::read(prefs, keys::Itemprotect);
  sumPower = keys::read(prefs, keys::ScoreDan);
  const offers::Offer* own = offers::of_type(static_cast<std::int32_t>(_typeItem));
  if (own) {
    count_of(*own) = keys::read(prefs, own->key);
    Cost = own->price;
  }
  show_count();
  write(TxtCost, std::to_string(Cost));
  show_full();
  // The balance is on show from the moment the shop opens.
  ShowMoney(world(), keys::read(prefs, keys::Money));
}

void ItemBonus::show_count() {
  if (const offers::Offer* own = offers::of_type(static_cast<std::int32_t>(_typeItem)))
    write(TxtSumItem, count_text(*own, count_of(*own)));
}

void ItemBonus::show_full() {
  const offers::Offer* own = offers::of_type(static_cast<std::int32_t>(_typeItem));
  if (!own || !own->shows_most || count_of(*own) < own->most) return;
  write(TxtCost, "MAX");
  if (ui::Button* b = BtnBuy.get()) b->interactable = false;
}

void ItemBonus::buy(const offers::Offer* row) {
  if (!row) return;
  Prefs& prefs = world().service<Prefs>();
  MaxMoney = keys::read(prefs, keys::Money);
  int& count = count_of(*row);
  if (MaxMoney < Cost || Cost < 0 || count >= row->most) {
    // Too few coins, or nothing more to buy: the buzz and a word on what is in the way, and
    // nothing else happens.
    answer(Sounds::Refused);
    if (count >= row->most)
      Toast::say(world(), "You already hold the most you can");
    else if (Cost >= 0)
      Toast::say(world(), std::to_string(Cost - MaxMoney) + " more coins needed");
    return;
  }
  // Without the balance label the purchase ends before anything changes, so the count on show
  // never runs ahead of what is stored.
  const Entity* balance = world().find(kMoneyLabel);
  if (!balance || !balance->get<ui::Text>()) return;
  count += 1;
  MaxMoney -= Cost;
  show_count();
  ShowMoney(world(), MaxMoney);
  prefs.set_int(keys::Money.name, MaxMoney);
  prefs.set_int(row->key.name, count);
  show_full();
  answer(Sounds::Bought);
}

void ItemBonus::ItemProtectClick() { buy(offers::of_type(static_cast<std::int32_t>(TypeItem::Type2))); }

void ItemBonus::ItemUltiClick() { buy(offers::of_type(static_cast<std::int32_t>(TypeItem::Type1))); }

void ItemBonus::ItemPowerClick() { buy(offers::of_type(static_cast<std::int32_t>(TypeItem::Type3))); }

void ItemBonus::BuyOffer() { buy(offers::of_type(static_cast<std::int32_t>(_typeItem))); }

// --- ControlMapLevelBtnCs --------------------------------------------------------------------------

ControlMapLevelBtnCs::ControlMapLevelBtnCs() {
  operation<&ControlMapLevelBtnCs::ActionBtnBackClick>("ActionBtnBackClick");
}

void ControlMapLevelBtnCs::start() {
  // Pause stops game time with a scale of 0, so the map sets it to 1 in case it was entered from a
  // paused level.
  world().time().time_scale = 1.f;
  if (ui::Button* b = BtnBack.get()) {
    b->on_click.add_listener([self = Ref<ControlMapLevelBtnCs>(this)] {
      if (ControlMapLevelBtnCs* c = self.get()) c->ActionBtnBackClick();
    });
  }
}

void ControlMapLevelBtnCs::update() {
  if (!world().service<Input>().back_down()) return;
  if (EndingRoll* ending = EndingRoll::Instance.get(); ending && ending->playing()) {
    ending->Close();
    return;
  }
  if (ui::Popup* open = shop.get(); open && open->shown()) {
    open->Hide();
    return;
  }
  world().load_scene(kMenuScene);
}

void ControlMapLevelBtnCs::ActionBtnBackClick() {
  ManagerSound* sound = ManagerSound::Ins.get();
  if (!sound) return;
  sound->PlaySoundButton();
  world().load_scene(kMenuScene);
}

}  // namespace sd
