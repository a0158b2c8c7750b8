/*
 * Implements the application facility and the scripted adverts. Application passes frame rate and
 * quit requests on to its world, checks addresses before they reach the installed opener and tells
 * listeners about focus changes. ScriptedAdvertising runs as a stage of the frame loop: showing
 * and closing only queue callbacks, and step() runs them once their frame has come.
 */
#include "platform/app/application.hpp"

#include <cctype>

namespace sd {

Application& Application::of(World& world) {
  Application& a = world.service<Application>();
  // The frame rate setter and quit() do nothing until this pointer is set, so the facility should
  // be fetched through here.
  a.world_ = &world;
  return a;
}

int Application::target_frame_rate() const { return world_ ? world_->time().target_frame_rate : 60; }

void Application::set_target_frame_rate(int fps) {
  if (world_) world_->time().target_frame_rate = fps;
}

void Application::quit() {
  if (world_) world_->request_quit();
}

bool Application::valid_package_identifier(std::string_view id) {
  // Dot-separated segments of letters, digits and underscores, each starting with a letter, at
  // least two segments.
  if (id.empty() || id.size() > 255) return false;
  int segments = 0;
  bool at_start = true;
  for (char ch : id) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '.') {
      if (at_start) return false;
      at_start = true;
      continue;
    }
    if (at_start) {
      if (!std::isalpha(c)) return false;
      ++segments;
      at_start = false;
    } else if (!std::isalnum(c) && c != '_') {
      return false;
    }
  }
  // A trailing dot leaves at_start set: "a.b" passes, while "a.b." and the single segment "a"
  // fail.
  return !at_start && segments >= 2;
}

bool Application::acceptable_url(std::string_view url) {
  const bool https = url.rfind("https://", 0) == 0;
  const bool http = url.rfind("http://", 0) == 0;
  if (!https && !http) return false;
  // The bare prefix is 8 or 7 characters long, so something must follow it.
  if (url.size() <= (https ? 8u : 7u) || url.size() > 2048) return false;
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string Application::store_page_address() const {
  if (!valid_package_identifier(package_identifier)) return {};
  std::string url = store_address + package_identifier;
  return acceptable_url(url) ? url : std::string{};
}

bool Application::open_url(std::string_view url) {
  if (!acceptable_url(url) || !url_opener) return false;
  std::string u(url);
  // Recorded before the opener answers, so an address the platform turns down is listed too.
  opened_.push_back(u);
  return url_opener(u);
}

void Application::set_focused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  // The loop walks a copy, so a listener may add another one without invalidating the iteration.
  const auto listeners = focus_listeners_;
  for (const auto& fn : listeners) fn(focused);
}

// ---------------------------------------------------------------------------------------------

ScriptedAdvertising& ScriptedAdvertising::install(World& world) {
  auto& ads = world.set_service<Advertising, ScriptedAdvertising>(std::make_unique<ScriptedAdvertising>());
  ads.world_ = &world;
  world.add_stage(&ads);
  return ads;
}

ScriptedAdvertising::~ScriptedAdvertising() {
  if (world_) world_->remove_stage(this);
}

void ScriptedAdvertising::show_interstitial(std::function<void()> on_closed) {
  const long long now = world_ ? world_->time().frame_count : 0;
  if (!interstitial_ready || showing_) {
    // Nothing to show (or one is already up): the callback follows on the next frame.
    pending_.push_back({now + 1, std::move(on_closed)});
    return;
  }
  showing_ = true;
  shown_at_ = now;
  ++shown_count_;
  on_close_ = std::move(on_closed);
}

void ScriptedAdvertising::close_interstitial() {
  if (!showing_) return;
  showing_ = false;
  const long long now = world_ ? world_->time().frame_count : 0;
  pending_.push_back({now + 1, std::move(on_close_)});
  on_close_ = nullptr;
}

void ScriptedAdvertising::step(World& world, float) {
  const long long now = world.time().frame_count;
  // Shown in frame 10 with close_after_frames at 5, the advert closes in frame 15 and its callback
  // runs in frame 16.
  if (showing_ && close_after_frames >= 0 && now - shown_at_ >= close_after_frames) close_interstitial();
  // Due callbacks leave the queue before the first one runs, since a callback may show another
  // advert and so change pending_.
  std::vector<std::function<void()>> due;
  for (std::size_t i = 0; i < pending_.size();) {
    if (pending_[i].due_frame <= now) {
      due.push_back(std::move(pending_[i].fn));
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  for (auto& fn : due)
    if (fn) fn();
}

}  // namespace sd
