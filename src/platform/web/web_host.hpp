// The page's side of the browser build: the functions the module imports from its host script
// (web/host.js). Only this folder calls them; the module's exports that the page calls are in
// web_backend.cpp. Pointers are offsets into the module's memory; every buffer is read by the
// page during the call and not kept.
#pragma once

#include <cstdint>

#define SD_HOST_IMPORT(name) __attribute__((import_module("env"), import_name(#name)))

namespace sd::web::host {

extern "C" {
// Uploads a texture's RGBA pixels (straight alpha, rows top first) under `id`, replacing what
// the id held. `smooth`: linear filtering, else nearest.
SD_HOST_IMPORT(sd_texture_upload)
void texture_upload(std::uint32_t id, int width, int height, const void* rgba, int smooth);
SD_HOST_IMPORT(sd_texture_free) void texture_free(std::uint32_t id);
// Draws one frame: clears the canvas to black, fills the view rectangle (canvas pixels, top-left
// origin) with the background and draws the batches (DrawCommand) over it. Vertices are
// sd::Vertex (position in view pixels, RGBA bytes, uv), indices absolute 32-bit.
SD_HOST_IMPORT(sd_draw)
void draw(int view_x, int view_y, int view_w, int view_h, std::uint32_t background_rgba, const void* vertices,
          std::uint32_t vertex_count, const void* indices, std::uint32_t index_count, const void* commands,
          std::uint32_t command_count);
// Sound needs no import: the page pulls the mix (sd_audio_mix).
// Opens an address in a new tab; returns whether the page did.
SD_HOST_IMPORT(sd_open_url) int open_url(const char* url, std::uint32_t length);
// Vibrates the device for `milliseconds` where the browser can (navigator.vibrate); elsewhere
// nothing happens.
SD_HOST_IMPORT(sd_vibrate) void vibrate(int milliseconds);
}

// One draw call as the page reads it (eight 32-bit words).
struct DrawCommand {
  std::uint32_t texture = 0;  // 0: plain colour
  std::uint32_t additive = 0;
  std::int32_t clip_x = 0, clip_y = 0, clip_w = -1, clip_h = -1;  // view pixels; w < 0: not clipped
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
};
static_assert(sizeof(DrawCommand) == 32);

}  // namespace sd::web::host
