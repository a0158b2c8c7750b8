/*
 * Sizes a text block without a font by walking its bytes once, adding a fixed advance per code
 * point and counting lines; the returned image has dimensions but no pixels.
 */
#include "platform/render/text.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

Image estimate_text(std::string_view utf8, const TextStyle& style) {
  Image img;
  if (utf8.empty() || style.pixel_size <= 0) return img;
  // Average advance of a proportional sans face, counted in code points (UTF-8 lead bytes).
  const float advance = 0.56f * static_cast<float>(style.pixel_size);
  const float line_h = std::ceil(1.17f * static_cast<float>(style.pixel_size));
  int lines = 1;
  float widest = 0.f, cur = 0.f;
  for (unsigned char c : utf8) {
    if (c == '\n') {
      widest = std::max(widest, cur);
      cur = 0.f;
      ++lines;
      continue;
    }
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    cur += advance;
    // At pixel size 16 the advance is 8.96 and a line is 19 high: "abc" measures 27 x 19, or 20 x
    // 38 with wrap width 20.
    if (style.wrap_width > 0 && cur > static_cast<float>(style.wrap_width)) {
      widest = static_cast<float>(style.wrap_width);
      cur = advance;
      ++lines;
    }
  }
  widest = std::max(widest, cur);
  img.width = std::max(1, static_cast<int>(std::ceil(widest)));
  img.height = static_cast<int>(line_h) * lines;
  return img;
}

}  // namespace sd
