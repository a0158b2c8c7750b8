#include "platform/headless/capture_audio.hpp"

#include <cmath>

namespace sd {

void CaptureAudio::end_frame(World& world) {
  // The frames the run's unscaled clock has covered, as the sound card would have taken them.
  const auto due = static_cast<std::int64_t>(std::llround(world.time().unscaled_time * mixer().rate()));
  if (due <= mixed_) return;
  const auto frames = static_cast<std::size_t>(due - mixed_);
  const std::size_t at = samples_.size();
  samples_.resize(at + frames * 2);
  mixer().mix_s16(samples_.data() + at, static_cast<int>(frames), 2);
  mixed_ = due;
}

bool CaptureAudio::write(const std::string& wav_path) const {
  return write_wav(wav_path.c_str(), samples_, mixer().rate());
}

void CaptureAudio::listener_changed() { mixer().set_master(listener_paused() ? 0.f : listener_volume()); }

}  // namespace sd
