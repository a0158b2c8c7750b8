// Text in the browser build: the shipped fonts (assets/fonts) rasterised in the module with
// stb_truetype, laid out as the desktop's SDL_ttf lays them out (a line is the face's ascent
// plus descent high, advances rounded to whole pixels, wrapping at spaces within the width,
// lines aligned within the block), so the interface measures and looks the same.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/text.hpp"

namespace sd::web {

class StbText final : public TextRasterizer {
public:
  // Font files for regular and bold text; missing files leave text without pixels.
  StbText(const std::string& regular_path, const std::string& bold_path);
  ~StbText() override;
  StbText(const StbText&) = delete;
  StbText& operator=(const StbText&) = delete;

  Image render(std::string_view utf8, const TextStyle& style) override;
  bool ready() const { return regular_ != nullptr; }

private:
  struct Face;
  std::unique_ptr<Face> regular_, bold_;
};

// The code points of UTF-8 text; a byte that does not start a valid sequence reads as U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view s);

}  // namespace sd::web
