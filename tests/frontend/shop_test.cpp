// The item shop: offers, prices, the balance, purchases at the edges of what the coins buy, the
// power upgrade's limit, and the shop panel of the level map.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "common/play_log.hpp"
#include "content/content.hpp"
#include "frontend/map_fixture.hpp"
#include "frontend/toast.hpp"
#include "launch/balance.hpp"
#include "platform/app/app.hpp"
#include "platform/sdl/sdl_text.hpp"
#include "words/offers.hpp"
#include "words/pref_keys.hpp"

namespace sd::test {
namespace {

// A shop screen: the balance label and one offer of each kind with its labels and button.
void author_shop(World& w, bool with_balance) {
  Entity& canvas = w.create("Canvas");
  canvas.add<ui::Canvas>();
  canvas.add<ui::LayoutBox>();
  if (with_balance) ui::create_element(w, ItemBonus::kMoneyLabel, canvas).add<ui::Text>();
  const std::pair<const char*, ItemBonus::TypeItem> offers[] = {{"Ultimate", ItemBonus::TypeItem::Type1},
                                                                {"Shield", ItemBonus::TypeItem::Type2},
                                                                {"Power", ItemBonus::TypeItem::Type3}};
  for (const auto& [name, type] : offers) {
    Entity& card = ui::create_element(w, name, canvas);
    ItemBonus& bonus = card.add<ItemBonus>();
    bonus._typeItem = type;
    bonus.Cost = 7;  // authored prices give way to the shop's own
    bonus.TxtCost = &ui::create_element(w, "Cost", card).add<ui::Text>();
    bonus.TxtSumItem = &ui::create_element(w, "Owned", card).add<ui::Text>();
    Entity& buy = ui::create_element(w, "Buy", card);
    buy.add<ui::Image>();
    bonus.BtnBuy = &buy.add<ui::Button>();
  }
}

// What the shop shows is read from its labels and what it saved from the preferences, so a test
// can compare the two. Preferences are written before open(), because the counts and the balance
// are filled in as the scene opens.
class Shop : public MapFixture {
protected:
  void open(bool with_balance = true) {
    // The flag is captured by value because the builder is kept in map_builder, beyond the life of
    // this function's parameter.
    map_builder = [with_balance](World& wd) { author_shop(wd, with_balance); };
    open_map();
  }
  // Looked up afresh on each call, so it finds the current offer after a test has opened the scene
  // again. Nothing is checked for null: the shop has to be open first.
  ItemBonus& offer(const char* name) { return *w.find(name)->get<ItemBonus>(); }
  std::string owned(const char* name) { return offer(name).TxtSumItem->text; }
  std::string price(const char* name) { return offer(name).TxtCost->text; }
  // Not for a shop opened without the balance label, as the lookup would then give null.
  std::string balance() { return w.find(ItemBonus::kMoneyLabel)->get<ui::Text>()->text; }
  int money() { return w.service<Prefs>().get_int("Money", 0); }
};

TEST_F(Shop, OpeningShowsPricesCountsAndTheBalance) {
  pref("Money", 2350);
  pref("Itemprotect", 3);
  pref("Itemulti", 1);
  pref("ScoreDan", 2);
  open();
  EXPECT_EQ(balance(), "2350");
  for (const char* name : {"Ultimate", "Shield", "Power"}) {
    EXPECT_EQ(offer(name).Cost, 1000) << name;
    EXPECT_EQ(price(name), "1000") << name;
  }
  EXPECT_EQ(owned("Ultimate"), "1");
  EXPECT_EQ(owned("Shield"), "3");
  EXPECT_EQ(owned("Power"), "2/" + std::to_string(ItemBonus::kMaxPower));
  EXPECT_TRUE(offer("Power").BtnBuy->interactable);
}

// One offer sold by count: the entity's name, the handler's name as passed to call(), and the
// preference that stores how many are owned.
struct Item {
  const char* offer;
  const char* op;
  const char* key;
};

// GoogleTest finds this by argument-dependent lookup and prints the offer's name for a failing
// parameter instead of its raw bytes.
void PrintTo(const Item& i, std::ostream* os) { *os << i.offer; }

class Purchase : public Shop, public ::testing::WithParamInterface<Item> {};

TEST_P(Purchase, CoinsBuyAsManyAsTheyPayFor) {
  const Item item = GetParam();
  struct Case {
    int money, presses, bought, left;
  };
  // The edges at a price of 1000: 999 is one coin short, 1000 is spent to the last coin, and 2500
  // pays for two with 500 left, so a third press changes nothing.
  for (const Case c : {Case{999, 1, 0, 999}, Case{1000, 1, 1, 0}, Case{2500, 2, 2, 500}, Case{2500, 3, 2, 500}}) {
    SCOPED_TRACE(std::to_string(c.money) + " coins, " + std::to_string(c.presses) + " presses");
    pref("Money", c.money);
    // Set back to 0 for each case, or the items bought in the case before would be counted again.
    pref(item.key, 0);
    open();
    // The result is true even for a press that buys nothing, so it does not tell whether a sale
    // went through; the checks below do.
    for (int k = 0; k < c.presses; ++k) EXPECT_TRUE(offer(item.offer).call(item.op));
    EXPECT_EQ(money(), c.left);
    EXPECT_EQ(stored(item.key), c.bought);
    EXPECT_EQ(owned(item.offer), std::to_string(c.bought));
    EXPECT_EQ(balance(), std::to_string(c.bought ? c.left : c.money));
    EXPECT_EQ(offer(item.offer).MaxMoney, c.left);
  }
}

TEST_P(Purchase, ABoughtItemAddsToThoseOwned) {
  const Item item = GetParam();
  pref("Money", 1000);
  pref(item.key, 3);
  open();
  offer(item.offer).call(item.op);
  EXPECT_EQ(stored(item.key), 4);
  EXPECT_EQ(owned(item.offer), "4");
  // The other item is not touched.
  const char* other = std::string(item.key) == "Itemprotect" ? "Itemulti" : "Itemprotect";
  EXPECT_FALSE(stored(other));
}

// 5000 coins would pay for both presses, so the refusal comes from the missing label and not from
// the price. The owned count is still filled in on opening.
TEST_P(Purchase, WithoutTheBalanceLabelNothingIsSpentOrShown) {
  const Item item = GetParam();
  pref("Money", 5000);
  pref(item.key, 2);
  open(false);
  offer(item.offer).call(item.op);
  offer(item.offer).call(item.op);
  EXPECT_EQ(money(), 5000);
  EXPECT_EQ(stored(item.key), 2);
  EXPECT_EQ(owned(item.offer), "2");
}

// The power upgrade is left out because its count is shown with its limit, as in "2/" and the
// maximum, which the plain number expected by these tests would not match.
INSTANTIATE_TEST_SUITE_P(Items, Purchase,
                         ::testing::Values(Item{"Shield", "ItemProtectClick", "Itemprotect"},
                                           Item{"Ultimate", "ItemUltiClick", "Itemulti"}),
                         [](const auto& info) { return std::string(info.param.offer); });

// Starting two below the limit, two purchases take the coins from 10000 to 8000 and reach it; the
// third call must cost nothing.
TEST_F(Shop, ThePowerUpgradeRaisesShotDamageUpToItsLimit) {
  const int most = ItemBonus::kMaxPower;
  const std::string limit = "/" + std::to_string(most);
  pref("Money", 10000);
  pref("ScoreDan", most - 2);
  open();
  ItemBonus& power = offer("Power");
  power.ItemPowerClick();
  EXPECT_EQ(stored("ScoreDan"), most - 1);
  EXPECT_EQ(money(), 9000);
  EXPECT_EQ(owned("Power"), std::to_string(most - 1) + limit);
  EXPECT_EQ(price("Power"), "1000");
  power.ItemPowerClick();
  EXPECT_EQ(stored("ScoreDan"), most);
  EXPECT_EQ(owned("Power"), std::to_string(most) + limit);
  EXPECT_EQ(price("Power"), "MAX");
  EXPECT_FALSE(power.BtnBuy->interactable);
  power.ItemPowerClick();  // called anyway: nothing more to buy
  EXPECT_EQ(stored("ScoreDan"), most);
  EXPECT_EQ(money(), 8000);
  EXPECT_EQ(balance(), "8000");
  // The shield and ultimate offers are not touched by it.
  EXPECT_FALSE(stored("Itemprotect"));
  EXPECT_FALSE(stored("Itemulti"));
}

TEST_F(Shop, AFullPowerUpgradeShowsAsSuchWhenTheShopOpens) {
  // The second value lies above the limit: it also shows as full, and the stored number is kept
  // rather than cut down to the maximum.
  for (int level : {ItemBonus::kMaxPower, ItemBonus::kMaxPower + 4}) {
    pref("Money", 5000);
    pref("ScoreDan", level);
    open();
    EXPECT_EQ(price("Power"), "MAX");
    EXPECT_FALSE(offer("Power").BtnBuy->interactable);
    offer("Power").ItemPowerClick();
    EXPECT_EQ(stored("ScoreDan"), level);
    EXPECT_EQ(money(), 5000);
  }
}

// One more would overflow a signed int. The purchase is refused before any coins are taken, so the
// player does not pay for an item that cannot be counted.
TEST_F(Shop, ACountAtItsLargestValueIsNotRaisedPastIt) {
  pref("Money", 5000);
  pref("Itemprotect", INT_MAX);
  open();
  offer("Shield").ItemProtectClick();
  EXPECT_EQ(stored("Itemprotect"), INT_MAX);
  EXPECT_EQ(money(), 5000);
}

// --- The shop on the level map ------------------------------------------------------------------

TEST_F(Shop, TheMapsShopPanelSellsAShieldForTheCoinsWon) {
  pref("Money", 1250);
  pref("Itemprotect", 1);
  open_map();
  EXPECT_EQ(balance(), "1250") << "the balance shows from the moment the map opens";
  Entity* panel = w.find("ShopPanel");
  EXPECT_EQ(panel, nullptr) << "closed at first";
  click(*w.find("Shop"));
  panel = w.find("ShopPanel");
  ASSERT_NE(panel, nullptr);
  frame(20);
  EXPECT_EQ(w.find("OfferShield")->get<ItemBonus>()->TxtSumItem->text, "1");
  click(*w.find("BuyShield"));
  EXPECT_EQ(money(), 250);
  EXPECT_EQ(stored("Itemprotect"), 2);
  EXPECT_EQ(balance(), "250");
  EXPECT_EQ(w.find("OfferShield")->get<ItemBonus>()->TxtSumItem->text, "2");
  click(*w.find("BuyUltimate"));  // 250 coins buy nothing
  EXPECT_FALSE(stored("Itemulti"));
  click(*w.find("CloseShop"));
  EXPECT_EQ(w.find("ShopPanel"), nullptr);
  // The bar under the map shows what is owned now.
  frame();
  EXPECT_EQ(w.find("Owned0")->find_child("Count")->get<ui::Text>()->text, "2");
  EXPECT_EQ(w.find("Owned2")->find_child("Count")->get<ui::Text>()->text, "0/" + std::to_string(ItemBonus::kMaxPower));
  EXPECT_EQ(w.scene_name(), kMapScene);
}

// --- The table of offers -------------------------------------------------------------------------

// Every row of the table reaches the map as a player sees it: a card of its type with its title
// and price, a button whose operation buys one of it (its key up by one, its price spent), an icon
// the art has, and a chip in the bar under the map that follows the count.
TEST_F(Shop, EveryOfferOfTheTableIsSoldOnTheMapAndCountedUnderIt) {
  for (std::size_t k = 0; k < offers::kCount; ++k) {
    const offers::Offer& o = offers::kOffers[k];
    SCOPED_TRACE(o.card);
    pref("Money", o.price + 1);
    pref(std::string(o.key.name), 0);
    open_map();
    click(*w.find("Shop"));
    frame(20);
    Entity* card = w.find(o.card);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->get<ItemBonus>(), nullptr);
    EXPECT_EQ(static_cast<std::int32_t>(card->get<ItemBonus>()->_typeItem), o.type);
    EXPECT_EQ(card->find_child("Title")->get<ui::Text>()->text, o.title);
    EXPECT_EQ(card->get<ItemBonus>()->TxtCost->text, std::to_string(o.price));
    EXPECT_NE(w.service<content::ArtLibrary>().sprite(o.icon), nullptr);
    Entity* buy = card->find_child(o.buy);
    ASSERT_NE(buy, nullptr);
    click(*buy);
    EXPECT_EQ(stored(std::string(o.key.name)), 1);
    EXPECT_EQ(money(), 1);
    click(*w.find("CloseShop"));
    frame();
    Entity* chip = w.find("Owned" + std::to_string(k));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->find_child("Count")->get<ui::Text>()->text, o.shows_most ? "1/" + std::to_string(o.most) : "1");
  }
}

// The campaign report says the rule the autopilot follows, in the words of the table's rows.
TEST(OffersTable, TheBuyingRuleIsToldFromTheRows) {
  EXPECT_EQ(launch::buying_rule(),
            "after every won level, on the map: while the coins pay for one, buy shields and ultimates up to the "
            "pilot's shop_reserve (the one owned fewer of, shields on a tie), then power up to its limit, then "
            "shields and ultimates up to the pilot's shop_cap");
}

// Rows never share what tells them apart: the card's type, its key, its card and button names,
// its name in the report and its HUD button.
TEST(OffersTable, RowsAreToldApartByTypeKeyAndNames) {
  for (std::size_t i = 0; i < offers::kCount; ++i) {
    const offers::Offer& a = offers::kOffers[i];
    EXPECT_EQ(offers::of_type(a.type), &a);
    EXPECT_GT(a.price, 0) << a.card;
    EXPECT_GT(a.most, 0) << a.card;
    for (std::size_t j = i + 1; j < offers::kCount; ++j) {
      const offers::Offer& b = offers::kOffers[j];
      EXPECT_NE(a.type, b.type);
      EXPECT_NE(a.key.name, b.key.name);
      EXPECT_STRNE(a.card, b.card);
      EXPECT_STRNE(a.buy, b.buy);
      if (a.report_name && b.report_name) {
        EXPECT_STRNE(a.report_name, b.report_name);
      }
      if (a.hud_button && b.hud_button) {
        EXPECT_STRNE(a.hud_button, b.hud_button);
      }
    }
  }
  EXPECT_EQ(offers::of_type(-1), nullptr);
}

// The run report lists under `items` the count of every row that has a name there.
TEST(OffersTable, TheRunReportCountsTheItemsOfTheTable) {
  TempDir dir;
  World w;
  w.make_current();
  w.service<DataFolder>().choose(dir.path());
  ASSERT_TRUE(w.service<DataFolder>().prepare());
  w.service<Prefs>().open(dir.file(Prefs::kFileName), true);
  int value = 3;
  for (const offers::Offer& o : offers::kOffers) w.service<Prefs>().set_int(std::string(o.key.name), value++);
  content::register_scenes(w);
  const std::string report = w.service<RunReport>().build(w).str();
  value = 3;
  int listed = 0;
  for (const offers::Offer& o : offers::kOffers) {
    const int v = value++;
    if (!o.report_name) continue;
    ++listed;
    EXPECT_NE(report.find("\"" + std::string(o.report_name) + "\": " + std::to_string(v)), std::string::npos) << report;
  }
  EXPECT_GE(listed, 2);  // shields and ultimates at the least
}

// --- How the shop answers --------------------------------------------------------------------------

// On the map a sale chimes and a refusal buzzes, on the interface bus at the effects volume; a
// refusal changes nothing, and a sale is heard once.
TEST_F(Shop, ASaleChimesAndARefusalBuzzes) {
  PlayLog& log = PlayLog::install(w);
  pref("Money", 1250);
  pref("SfxVolume", 70);
  pref("ScoreDan", ItemBonus::kMaxPower);
  open_map();
  click(*w.find("Shop"));
  frame(20);
  log.starts.clear();
  click(*w.find("BuyShield"));
  ASSERT_EQ(log.count("Bought"), 1);
  EXPECT_EQ(log.count("Refused"), 0);
  EXPECT_EQ(log.of("Bought")[0].bus, Bus::Interface);
  EXPECT_FLOAT_EQ(log.of("Bought")[0].volume, 0.7f);
  click(*w.find("BuyUltimate"));  // 250 coins buy nothing
  EXPECT_EQ(log.count("Refused"), 1);
  EXPECT_FALSE(stored("Itemulti"));
  EXPECT_EQ(money(), 250);
  // The power upgrade at its most is refused too, whatever the coins (its button is off, so
  // its operation is called).
  pref("Money", 5000);
  w.find("OfferPower")->get<ItemBonus>()->ItemPowerClick();
  EXPECT_EQ(log.count("Refused"), 2);
  EXPECT_EQ(log.count("Bought"), 1);
  EXPECT_EQ(log.of("Refused")[1].bus, Bus::Interface);
}

// A refusal says on screen what is in the way: the coins missing (the price less the balance),
// or that the most is owned; the message is logged for the run report, shows over the shop and
// is gone a few seconds later. A sale says nothing.
TEST_F(Shop, ARefusalSaysHowManyCoinsAreMissingAndKeepsThem) {
  PlayLog& log = PlayLog::install(w);
  pref("Money", 600);
  pref("ScoreDan", ItemBonus::kMaxPower);
  open_map();
  click(*w.find("Shop"));
  frame(20);
  log.starts.clear();
  click(*w.find("BuyShield"));
  EXPECT_EQ(log.count("Refused"), 1);
  EXPECT_EQ(money(), 600);
  EXPECT_FALSE(stored("Itemprotect"));
  const ToastLog& toasts = w.service<ToastLog>();
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0], "400 more coins needed");
  Entity* toast = w.find("Toast");
  ASSERT_NE(toast, nullptr);
  Entity* plate = toast->find_child("Plate");
  ASSERT_NE(plate, nullptr);
  EXPECT_TRUE(plate->active_in_tree());
  EXPECT_EQ(plate->find_child("Message")->get<ui::Text>()->text, "400 more coins needed");
  // Drawn over the shop: made after it on the same canvas.
  const auto& order = toast->parent()->transform().children();
  std::size_t shop_at = order.size(), toast_at = order.size();
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i]->entity().name == "ShopPanel") shop_at = i;
    if (&order[i]->entity() == toast) toast_at = i;
  }
  EXPECT_LT(shop_at, toast_at);

  pref("Money", 999);
  click(*w.find("BuyUltimate"));
  w.find("OfferPower")->get<ItemBonus>()->ItemPowerClick();  // at its most, whatever the coins
  ASSERT_EQ(toasts.shown.size(), 3u);
  EXPECT_EQ(toasts.shown[1], "1 more coins needed");
  EXPECT_EQ(toasts.shown[2], "You already hold the most you can");
  pref("Money", 1000);
  click(*w.find("BuyUltimate"));
  EXPECT_EQ(stored("Itemulti"), 1);
  EXPECT_EQ(toasts.shown.size(), 3u) << "a sale says nothing";
  frame(static_cast<int>((Toast::kHold + Toast::kFade) * 60.f) + 2);
  EXPECT_FALSE(plate->active_in_tree()) << "the message goes after its time";
}

}  // namespace
}  // namespace sd::test

namespace sd::test {
namespace {

// The owned-item badges under the map look like buttons, so they are: each opens the shop.
TEST_F(Shop, EveryBadgeUnderTheMapOpensTheShop) {
  for (std::size_t k = 0; k < offers::kCount; ++k) {
    SCOPED_TRACE("badge " + std::to_string(k));
    open_map();
    ASSERT_EQ(w.find("ShopPanel"), nullptr);
    Entity* badge = w.find("Owned" + std::to_string(k));
    ASSERT_NE(badge, nullptr);
    click(*badge);
    EXPECT_NE(w.find("ShopPanel"), nullptr);
  }
}

// With the shop open the back key closes it and the map stays; the next press leaves the map.
TEST_F(Shop, TheBackKeyClosesTheShopBeforeItLeavesTheMap) {
  open_map();
  Entity* shop_button = w.find("Shop");
  ASSERT_NE(shop_button, nullptr);
  click(*shop_button);
  ASSERT_NE(w.find("ShopPanel"), nullptr);
  press_key(Key::Back);
  frame();
  EXPECT_EQ(w.find("ShopPanel"), nullptr);
  EXPECT_EQ(w.scene_name(), kMapScene);
  EXPECT_EQ(menu_builds, 0);
  press_key(Key::Back);
  frame();
  EXPECT_EQ(w.scene_name(), kMenuScene);
}

// Drawn with the game's own font: the widest counts a badge shows ("999+" for a count without a
// most, the power's "40/40") lie inside the badge's frame, clear of its 8-unit border.
TEST_F(Shop, TheBadgeCountsStayInsideTheirFrames) {
  const std::string fonts = std::string(STARDRIFT_SOURCE_ASSETS) + "/fonts/";
  auto& ttf = static_cast<sdl::TtfText&>(w.set_service<TextRasterizer>(
      std::make_unique<sdl::TtfText>(fonts + "DejaVuSans.ttf", fonts + "DejaVuSans-Bold.ttf")));
  ASSERT_TRUE(ttf.ready());
  pref("Itemprotect", 123456);
  pref("Itemulti", 1000);
  open_map();
  frame();
  constexpr float kBorder = 8.f;
  for (std::size_t k = 0; k < offers::kCount; ++k) {
    SCOPED_TRACE("badge " + std::to_string(k));
    const Entity* badge = w.find("Owned" + std::to_string(k));
    ASSERT_NE(badge, nullptr);
    ui::Text& count = *badge->find_child("Count")->get<ui::Text>();
    const offers::Offer& o = offers::kOffers[k];
    if (o.shows_most)
      count.text = std::to_string(o.most) + "/" + std::to_string(o.most);
    else
      EXPECT_EQ(count.text, "999+") << "a count this large is capped as on the HUD";
    const auto b = badge->get<ui::LayoutBox>()->pixel_corners();
    const auto c = count.entity().get<ui::LayoutBox>()->pixel_corners();
    const float bx0 = std::min(b[0].x, b[2].x), bx1 = std::max(b[0].x, b[2].x);
    const float by0 = std::min(b[0].y, b[2].y), by1 = std::max(b[0].y, b[2].y);
    const float cx = (c[0].x + c[2].x) * 0.5f, cy = (c[0].y + c[2].y) * 0.5f;
    const auto& tex = count.texture_for(w, 1.f, 0.f);  // 1 pixel per unit, as the reference canvas
    ASSERT_TRUE(tex->image().has_pixels());
    const float half_w = static_cast<float>(tex->width()) * 0.5f, half_h = static_cast<float>(tex->height()) * 0.5f;
    EXPECT_GE(cx - half_w, bx0 + kBorder) << count.text;
    EXPECT_LE(cx + half_w, bx1 - kBorder) << count.text;
    // The picture has room above and below its letters: the rows that hold ink are what must fit.
    const Image& img = tex->image();
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.at(x, y)[3] > 64) {
          if (top < 0) top = y;
          bottom = y;
        }
    ASSERT_GE(top, 0) << "the count draws something";
    EXPECT_GE(cy + half_h - static_cast<float>(bottom + 1), by0 + kBorder) << count.text;
    EXPECT_LE(cy + half_h - static_cast<float>(top), by1 - kBorder) << count.text;
  }
}

}  // namespace
}  // namespace sd::test
