#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/application.hpp"

namespace sd {
namespace {

class ApplicationTest : public ::testing::Test {
protected:
  World world;
  Application& app = Application::of(world);
  std::vector<std::string> opened;

  ApplicationTest() {
    world.make_current();
    app.url_opener = [this](const std::string& u) {
      opened.push_back(u);
      return true;
    };
  }
};

TEST_F(ApplicationTest, TargetFrameRateAndQuit) {
  app.set_target_frame_rate(30);
  EXPECT_EQ(world.time().target_frame_rate, 30);
  EXPECT_EQ(app.target_frame_rate(), 30);
  EXPECT_FALSE(world.quit_requested());
  app.quit();
  EXPECT_TRUE(world.quit_requested());
}

TEST_F(ApplicationTest, TheStorePageIsTheStoreAddressAndTheIdentifier) {
  app.package_identifier = "org.example.shooter";
  EXPECT_EQ(app.store_page_address(), app.store_address + "org.example.shooter");
  ASSERT_TRUE(app.open_url(app.store_page_address()));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], app.store_address + "org.example.shooter");
}

struct IdCase {
  const char* id;
  bool valid;
};

class PackageIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(PackageIdTest, OnlyPackageNamesMakeAStoreAddress) {
  EXPECT_EQ(Application::valid_package_identifier(GetParam().id), GetParam().valid) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(Ids, PackageIdTest,
                         ::testing::Values(IdCase{"dev.stardrift.game", true}, IdCase{"a.b", true},
                                           IdCase{"com.x_y.z9", true}, IdCase{"single", false}, IdCase{"", false},
                                           IdCase{"a..b", false}, IdCase{".a.b", false}, IdCase{"a.b.", false},
                                           IdCase{"a.9b", false}, IdCase{"a.b&x=1", false}, IdCase{"a.b/../c", false},
                                           IdCase{"a.b c", false}));

TEST_F(ApplicationTest, AnInvalidIdentifierOpensNothing) {
  app.package_identifier = "evil.app&redirect=x";
  EXPECT_EQ(app.store_page_address(), "");
  EXPECT_FALSE(app.open_url(app.store_page_address()));
  EXPECT_TRUE(opened.empty());
}

struct UrlCase {
  const char* url;
  bool ok;
};

class UrlTest : public ApplicationTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlTest, OnlyWebAddressesArePassedOn) {
  EXPECT_EQ(app.open_url(GetParam().url), GetParam().ok);
  EXPECT_EQ(opened.size(), GetParam().ok ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Urls, UrlTest,
                         ::testing::Values(UrlCase{"https://example.org/page?id=1", true},
                                           UrlCase{"http://example.org", true}, UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript:alert(1)", false}, UrlCase{"https://", false},
                                           UrlCase{"https://a b", false}, UrlCase{"https://a\nb", false},
                                           UrlCase{"", false}, UrlCase{"HTTPS://upper.case", false}));

TEST_F(ApplicationTest, WithoutAnOpenerNothingOpens) {
  app.url_opener = nullptr;
  EXPECT_FALSE(app.open_url("https://example.org"));
}

TEST_F(ApplicationTest, FocusListenersHearChangesOnly) {
  std::vector<bool> heard;
  app.add_focus_listener([&](bool f) { heard.push_back(f); });
  app.set_focused(true);  // already focused
  app.set_focused(false);
  app.set_focused(false);
  app.set_focused(true);
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST(AdvertisingTest, AbsentUnlessInstalled) {
  World w;
  EXPECT_EQ(w.find_service<Advertising>(), nullptr);
  ScriptedAdvertising::install(w);
  EXPECT_NE(w.find_service<Advertising>(), nullptr);
}

class InterstitialTest : public ::testing::Test {
protected:
  World world;
  ScriptedAdvertising& ads = ScriptedAdvertising::install(world);
  std::vector<long long> ran_at;
  void request() {
    world.find_service<Advertising>()->show_interstitial([this] { ran_at.push_back(world.time().frame_count); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(1.f / 60.f);
  }
};

TEST_F(InterstitialTest, TheCallbackRunsOneFrameAfterTheAdvertCloses) {
  frames(1);  // frame 1
  request();
  EXPECT_TRUE(ads.interstitial_showing());
  frames(3);  // frames 2 to 4: still showing
  EXPECT_TRUE(ran_at.empty());
  ads.close_interstitial();  // closed after frame 4
  EXPECT_TRUE(ran_at.empty());
  frames(1);
  EXPECT_EQ(ran_at, (std::vector<long long>{5}));
  frames(3);
  EXPECT_EQ(ran_at.size(), 1u);  // once only
}

TEST_F(InterstitialTest, WithNoAdvertReadyTheCallbackRunsOnTheNextFrame) {
  ads.interstitial_ready = false;
  frames(2);
  request();
  EXPECT_FALSE(ads.interstitial_showing());
  EXPECT_TRUE(ran_at.empty());
  frames(1);
  EXPECT_EQ(ran_at, (std::vector<long long>{3}));
}

TEST_F(InterstitialTest, AnAdvertThatClosesByItself) {
  ads.close_after_frames = 2;
  frames(1);
  request();  // shown in frame 1
  frames(2);  // closes in frame 3
  EXPECT_TRUE(ran_at.empty());
  frames(1);
  EXPECT_EQ(ran_at, (std::vector<long long>{4}));
  EXPECT_EQ(ads.interstitials_shown(), 1);
}

TEST_F(InterstitialTest, BannerShowsAndHides) {
  ads.show_banner();
  EXPECT_TRUE(ads.banner_shown());
  ads.hide_banner();
  EXPECT_FALSE(ads.banner_shown());
}

}  // namespace
}  // namespace sd
