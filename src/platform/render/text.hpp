// Turning strings into pictures. The backend installs a rasteriser (the window's uses a TrueType
// font); without one, text has an estimated size and no pixels, which is all a headless run needs.
#pragma once

#include <string_view>

#include "platform/core/world.hpp"
#include "platform/formats/image.hpp"

namespace sd {

enum class TextAlign : std::uint8_t { Left, Center, Right };

struct TextStyle {
  int pixel_size = 16;  // the font's height in pixels
  bool bold = false;
  int wrap_width = 0;                 // pixels; 0 breaks lines only at '\n'
  TextAlign align = TextAlign::Left;  // of the lines within the block
};

class TextRasterizer : public Service {
public:
  // White glyphs whose coverage is the alpha. An image without pixels but with a size when the
  // text cannot be drawn; an empty image (0 x 0) for empty text.
  virtual Image render(std::string_view utf8, const TextStyle& style) = 0;
};

// The size a text block would take, without pixels: the fallback when no rasteriser is installed.
Image estimate_text(std::string_view utf8, const TextStyle& style);

}  // namespace sd
