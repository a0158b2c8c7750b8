// The audio device of a headless run that is listened to (`--sound FILE`): the game's mixer, as
// the sound card would have it, mixed at the end of every frame for the time the frame covered,
// and kept to be written as a WAV file when the run ends. The timing contract is the silent
// device's (a VoiceTable): the run plays exactly as it would without sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/mixing_device.hpp"

namespace sd {

class CaptureAudio final : public MixingDevice {
public:
  explicit CaptureAudio(World& world) : MixingDevice(world) {}
  const char* name() const override { return "capture"; }
  void end_frame(World& world) override;

  // Interleaved stereo frames mixed so far.
  const std::vector<std::int16_t>& samples() const { return samples_; }
  bool write(const std::string& wav_path) const;

protected:
  void listener_changed() override;

private:
  std::vector<std::int16_t> samples_;
  std::int64_t mixed_ = 0;  // frames
};

}  // namespace sd
