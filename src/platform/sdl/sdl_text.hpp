// Text through SDL_ttf with the fonts shipped under assets/fonts/.
#pragma once

#include <map>
#include <string>
#include <utility>

#include <SDL_ttf.h>

#include "platform/render/text.hpp"

namespace sd::sdl {

class TtfText final : public TextRasterizer {
public:
  // Font files for regular and bold text; missing files leave text without pixels.
  TtfText(std::string regular_path, std::string bold_path);
  ~TtfText() override;
  TtfText(const TtfText&) = delete;
  TtfText& operator=(const TtfText&) = delete;

  Image render(std::string_view utf8, const TextStyle& style) override;
  bool ready() const { return ready_; }

private:
  TTF_Font* font(bool bold, int pixel_size);

  std::string regular_, bold_;
  bool ready_ = false;
  bool warned_ = false;
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
};

}  // namespace sd::sdl
