#include "platform/web/web_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/storage/files.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace sd::web {

std::vector<char32_t> decode_utf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t c = b;
    if (b >= 0xF0 && b < 0xF8)
      extra = 3, c = b & 0x07;
    else if (b >= 0xE0)
      extra = b < 0xF0 ? 2 : 0, c = b & 0x0F;
    else if (b >= 0xC0)
      extra = 1, c = b & 0x1F;
    const bool lead_ok = b < 0x80 || extra > 0;
    bool ok = lead_ok && i + extra < s.size() + (extra == 0 ? 1 : 0) && (extra == 0 || i + extra < s.size());
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

// info keeps pointers into bytes, so bytes must stay unchanged for as long as the face is used.
struct StbText::Face {
  std::string bytes;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, line_gap = 0;  // font units
};

StbText::StbText(const std::string& regular_path, const std::string& bold_path) {
  auto load = [](const std::string& path) -> std::unique_ptr<Face> {
    files::ReadResult r = files::read(path, 64u << 20);
    if (r.status != files::ReadStatus::Ok || r.bytes.empty()) {
      std::fprintf(stderr, "stardrift: warning: cannot open the font %s%s%s\n", path.c_str(),
                   r.error.empty() ? "" : ": ", r.error.c_str());
      return nullptr;
    }
    auto f = std::make_unique<Face>();
    f->bytes = std::move(r.bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(f->bytes.data());
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&f->info, data, offset)) {
      std::fprintf(stderr, "stardrift: warning: %s is not a font this build can read\n", path.c_str());
      return nullptr;
    }
    stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->line_gap);
    return f;
  };
  regular_ = load(regular_path);
  if (!bold_path.empty()) bold_ = load(bold_path);
}

// Defined here because destroying the faces needs the complete Face type.
StbText::~StbText() = default;

Image StbText::render(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty()) return {};
  Image fallback = estimate_text(utf8, style);
  Face* face = style.bold && bold_ ? bold_.get() : regular_.get();
  if (!face) return fallback;
  const int px = std::clamp(style.pixel_size, 1, 512);
  const stbtt_fontinfo& info = face->info;
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px));
  const int ascent = static_cast<int>(std::ceil(static_cast<float>(face->ascent) * scale));
  const int descent = static_cast<int>(std::ceil(static_cast<float>(-face->descent) * scale));
  const int height = std::max(1, ascent + descent);
  const int skip = std::max(
      height, static_cast<int>(std::lround(static_cast<float>(face->ascent - face->descent + face->line_gap) * scale)));

  // Glyphs with their whole-pixel advances (kerning included) and where each line breaks.
  const std::vector<char32_t> text = decode_utf8(utf8);
  std::vector<int> glyph(text.size()), advance(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    glyph[i] = text[i] == '\n' ? 0 : stbtt_FindGlyphIndex(&info, static_cast<int>(text[i]));
    int adv = 0, lsb = 0;
    if (text[i] != '\n') stbtt_GetGlyphHMetrics(&info, glyph[i], &adv, &lsb);
    int kern = 0;
    if (i + 1 < text.size() && text[i] != '\n' && text[i + 1] != '\n')
      kern = stbtt_GetGlyphKernAdvance(&info, glyph[i], stbtt_FindGlyphIndex(&info, static_cast<int>(text[i + 1])));
    advance[i] = static_cast<int>(std::lround(static_cast<float>(adv + kern) * scale));
  }
  struct Line {
    std::size_t from, to;  // glyphs [from, to)
    int width;
  };
  std::vector<Line> lines;
  const bool wrap = style.wrap_width > 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    int w = 0;
    std::size_t last_space = std::string::npos;
    while (end < text.size() && text[end] != '\n') {
      if (text[end] == ' ') last_space = end;
      if (wrap && w + advance[end] > style.wrap_width && end > start) {
        if (last_space != std::string::npos && last_space > start) end = last_space;
        break;
      }
      w += advance[end];
      ++end;
    }
    std::size_t shown = end;  // spaces at a wrapped line's end take no room
    while (shown > start && text[shown - 1] == ' ' && wrap) --shown;
    int width = 0;
    for (std::size_t i = start; i < shown; ++i) width += advance[i];
    lines.push_back({start, shown, width});
    if (end >= text.size()) break;
    start = end + 1;  // past the newline or the space the line broke at
    if (end < text.size() && text[end] != '\n' && text[end] != ' ') start = end;  // a break inside a word
  }
  int block_w = 1;
  for (const Line& l : lines) block_w = std::max(block_w, l.width);
  if (wrap && lines.size() > 1) block_w = std::max(block_w, style.wrap_width);

  Image img;
  img.width = block_w;
  img.height = height + skip * static_cast<int>(lines.size() - 1);
  img.rgba.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4, 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(img.height); ++y)
    for (std::size_t x = 0; x < static_cast<std::size_t>(img.width); ++x) {
      std::uint8_t* p = img.rgba.data() + (y * static_cast<std::size_t>(img.width) + x) * 4;
      p[0] = p[1] = p[2] = 255;  // white glyphs whose coverage is the alpha
    }
  std::vector<unsigned char> cover;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    int pen = style.align == TextAlign::Center  ? (block_w - l.width) / 2
              : style.align == TextAlign::Right ? block_w - l.width
                                                : 0;
    const int baseline = ascent + skip * static_cast<int>(li);
    for (std::size_t i = l.from; i < l.to; ++i) {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetGlyphBitmapBox(&info, glyph[i], scale, scale, &x0, &y0, &x1, &y1);
      const int gw = x1 - x0, gh = y1 - y0;
      if (gw > 0 && gh > 0) {
        cover.assign(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
        stbtt_MakeGlyphBitmap(&info, cover.data(), gw, gh, gw, scale, scale, glyph[i]);
        for (int gy = 0; gy < gh; ++gy) {
          const int y = baseline + y0 + gy;
          if (y < 0 || y >= img.height) continue;
          for (int gx = 0; gx < gw; ++gx) {
            const int x = pen + x0 + gx;
            if (x < 0 || x >= img.width) continue;
            std::uint8_t& a = img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + x) * 4 + 3];
            const int sum = a + cover[static_cast<std::size_t>(gy) * static_cast<std::size_t>(gw) + gx];
            a = static_cast<std::uint8_t>(std::min(sum, 255));
          }
        }
      }
      pen += advance[i];
    }
  }
  return img;
}

}  // namespace sd::web
