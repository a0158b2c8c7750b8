#include "platform/sdl/sdl_text.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sd::sdl {

TtfText::TtfText(std::string regular_path, std::string bold_path)
    : regular_(std::move(regular_path)), bold_(std::move(bold_path)) {
  // SDL_ttf counts its users, so this pairs with the TTF_Quit of the destructor.
  ready_ = TTF_Init() == 0;
  if (!ready_) std::fprintf(stderr, "stardrift: warning: text is off: %s\n", TTF_GetError());
}

TtfText::~TtfText() {
  // Fonts must be closed while SDL_ttf is still up, so this comes before TTF_Quit. Null entries
  // are remembered failures.
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  if (ready_) TTF_Quit();
}

TTF_Font* TtfText::font(bool bold, int px) {
  const auto key = std::make_pair(bold, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string& path = bold && !bold_.empty() ? bold_ : regular_;
  TTF_Font* f = TTF_OpenFont(path.c_str(), px);
  if (!f && !warned_) {
    warned_ = true;
    std::fprintf(stderr, "stardrift: warning: cannot open the font %s: %s\n", path.c_str(), TTF_GetError());
  }
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;  // a failure is remembered too, so it is not retried every frame
  return f;
}

Image TtfText::render(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty()) return {};
  Image fallback = estimate_text(utf8, style);
  if (!ready_) return fallback;
  const int px = std::clamp(style.pixel_size, 1, 512);
  TTF_Font* f = font(style.bold, px);
  if (!f) return fallback;
  const std::string text(utf8);  // SDL_ttf wants a terminated string
  TTF_SetFontWrappedAlign(f, style.align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                             : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_LEFT);
  const SDL_Color white{255, 255, 255, 255};
  const bool multi = style.wrap_width > 0 || text.find('\n') != std::string::npos;
  SDL_Surface* s =
      multi ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(std::max(0, style.wrap_width)))
            : TTF_RenderUTF8_Blended(f, text.c_str(), white);
  if (!s) return fallback;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return fallback;
  Image img;
  img.width = rgba->w;
  img.height = rgba->h;
  img.rgba.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
  if (SDL_LockSurface(rgba) == 0) {
    for (int y = 0; y < img.height; ++y)
      std::memcpy(img.rgba.data() + static_cast<std::size_t>(y) * img.width * 4,
                  static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                  static_cast<std::size_t>(img.width) * 4);
    SDL_UnlockSurface(rgba);
  }
  SDL_FreeSurface(rgba);
  return img;
}

}  // namespace sd::sdl
