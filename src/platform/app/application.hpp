// The application facility: target frame rate, quitting, opening an address, the package
// identifier and the store address (settings), the platform test, focus, and the advertising
// service, which is absent on desktop.
//
// open_url takes only http and https addresses without spaces or control characters, through the
// opener the window installs. store_page_address() joins package_identifier and store_address,
// and is empty unless the identifier is a valid package name. is_android() is the build's answer
// (false on desktop); set_android lets a test play the Android flow anywhere. Game code checks
// find_service<Advertising>(); ScriptedAdvertising stands in for tests and bots: banners, and
// interstitials that show when interstitial_ready and close on close_interstitial() or after
// close_after_frames; the callback runs once, one frame after the close (or after the call when
// none shows).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.hpp"

namespace sd {

class Application : public Service {
public:
  // Settings. The store page is the store address followed by the package identifier; neither
  // comes from outside input.
  std::string package_identifier = "dev.stardrift.game";
  std::string store_address = "https://play.google.com/store/apps/details?id=";

  // The world's application facility (made on first use).
  static Application& of(World& world);

  int target_frame_rate() const;
  // Frames per second the loop aims at; 0 or less: as fast as the display allows.
  void set_target_frame_rate(int fps);
  void quit();

  // Opens an address in the system's browser or store. Only http and https addresses whose text
  // holds no spaces or control characters are passed on; false when refused or when no opener is
  // installed (headless runs).
  bool open_url(std::string_view url);
  // The game's own store page; empty when the identifier is not a valid package name.
  std::string store_page_address() const;
  static bool valid_package_identifier(std::string_view id);
  static bool acceptable_url(std::string_view url);

  // Whether the game runs as its Android build, which shows interstitial adverts before the
  // result popups. It answers for the build; tests and scripted runs may set it to play the
  // Android flow on any platform (it is one answer for the whole process).
  static bool is_android() { return android_; }
  static void set_android(bool on) { android_ = on; }

  // Whether quitting leaves to the page that holds the game (the browser backend sets it): the
  // quit button then reads as leaving, and the page shows its own leave screen.
  bool quits_to_page = false;
  // Whether a phone store has a page for the game: only the Android build's; elsewhere the
  // rate button is hidden.
  static bool has_store() { return android_; }

  // Installed by the window backend; returns whether the platform took the address.
  std::function<bool(const std::string&)> url_opener;
  // Every address passed to the opener, in order (for the run report and tests).
  const std::vector<std::string>& opened_addresses() const { return opened_; }

  // Focus: the backend reports when the window gains or loses it (minimising loses it).
  bool focused() const { return focused_; }
  void set_focused(bool focused);
  void add_focus_listener(std::function<void(bool)> fn) { focus_listeners_.push_back(std::move(fn)); }

private:
#if defined(__ANDROID__)
  static inline bool android_ = true;
#else
  static inline bool android_ = false;
#endif
  World* world_ = nullptr;
  std::vector<std::string> opened_;
  bool focused_ = true;
  std::vector<std::function<void(bool)>> focus_listeners_;
};

// Adverts. No desktop build has this service: game code asks world.find_service<Advertising>()
// and skips the step when it is null.
class Advertising : public Service {
public:
  virtual void show_banner() = 0;
  virtual void hide_banner() = 0;
  // Shows an interstitial if one is ready. `on_closed` always runs exactly once: one frame after
  // the advert closes, or one frame after this call when none is shown.
  virtual void show_interstitial(std::function<void()> on_closed) = 0;
};

// A stand-in for tests and scripted runs. An interstitial shows when `interstitial_ready` is set
// and closes when close_interstitial() is called or, when `close_after_frames` is 0 or more, after
// that many frames.
class ScriptedAdvertising final : public Advertising, public Stage {
public:
  bool interstitial_ready = true;
  int close_after_frames = -1;

  // Makes a stand-in the world's advertising service and hooks it into the frame loop.
  static ScriptedAdvertising& install(World& world);
  ~ScriptedAdvertising() override;

  void show_banner() override { banner_shown_ = true; }
  void hide_banner() override { banner_shown_ = false; }
  void show_interstitial(std::function<void()> on_closed) override;
  void close_interstitial();

  bool banner_shown() const { return banner_shown_; }
  bool interstitial_showing() const { return showing_; }
  int interstitials_shown() const { return shown_count_; }

  void step(World& world, float game_dt) override;

private:
  struct Pending {
    long long due_frame;
    std::function<void()> fn;
  };
  World* world_ = nullptr;
  bool banner_shown_ = false;
  bool showing_ = false;
  long long shown_at_ = 0;
  int shown_count_ = 0;
  std::function<void()> on_close_;
  std::vector<Pending> pending_;
};

}  // namespace sd
