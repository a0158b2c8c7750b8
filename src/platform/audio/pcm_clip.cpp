/*
 * Wraps mono PCM as a shared clip whose length is set even when the samples are left out.
 */
#include "platform/audio/pcm_clip.hpp"

namespace sd {

ClipRef make_clip(std::string name, const Pcm& pcm, bool with_samples) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->length = pcm.seconds();
  clip->sample_rate = pcm.rate;
  clip->channels = 1;
  if (with_samples) clip->samples = pcm.samples;
  return clip;
}

}  // namespace sd
