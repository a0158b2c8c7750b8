// Audio clips from synthesised sound.
#pragma once

#include <string>

#include "platform/audio/audio.hpp"
#include "platform/formats/image.hpp"

namespace sd {

// A mono clip holding the samples (when `with_samples`; headless runs keep only the length).
ClipRef make_clip(std::string name, const Pcm& pcm, bool with_samples = true);

}  // namespace sd
