#include "platform/web/web_audio.hpp"

#include <algorithm>

namespace sd::web {

const float* WebAudio::mix(int frames) {
  frames = std::clamp(frames, 1, 1 << 15);
  block_.resize(static_cast<std::size_t>(frames) * 2);
  mixer().mix(block_.data(), frames);
  return block_.data();
}

void WebAudio::set_focused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  listener_changed();
}

void WebAudio::listener_changed() {
  held_ = listener_paused() || !focused_;
  mixer().set_master(held_ ? 0.f : listener_volume());
}

}  // namespace sd::web
