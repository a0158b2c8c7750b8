#include "platform/app/redraw.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace sd {

namespace {

bool same_batch(const DrawBatch& a, const DrawBatch& b, std::uint32_t b_version) {
  if (a.texture.get() != b.texture.get()) return false;
  if (a.texture && a.texture->version() != b_version) return false;
  if (a.blend != b.blend || a.clipped != b.clipped || (a.clipped && !(a.clip == b.clip))) return false;
  return a.first_vertex == b.first_vertex && a.vertex_count == b.vertex_count && a.first_index == b.first_index &&
         a.index_count == b.index_count;
}

// Looks at the vertices until `enough` pixels of movement are found with a visible change (the
// caller needs to know no more then).
FrameChange compare_lists(const DrawList& list, const RectI& view, const DrawList& shown,
                          const std::vector<std::uint32_t>& versions, const RectI& shown_view, float enough) {
  FrameChange c;
  if (!(view == shown_view) || list.width != shown.width || list.height != shown.height ||
      !(list.background == shown.background) || list.vertices.size() != shown.vertices.size() ||
      list.indices.size() != shown.indices.size() || list.batches.size() != shown.batches.size() ||
      versions.size() != shown.batches.size())
    return c;
  for (std::size_t i = 0; i < list.batches.size(); ++i)
    if (!same_batch(list.batches[i], shown.batches[i], versions[i])) return c;
  if (!list.indices.empty() &&
      std::memcmp(list.indices.data(), shown.indices.data(), list.indices.size() * sizeof(list.indices[0])) != 0)
    return c;
  c.reshaped = false;
  c.visible = false;
  for (std::size_t i = 0; i < list.vertices.size(); ++i) {
    const Vertex& a = list.vertices[i];
    const Vertex& b = shown.vertices[i];
    if (!(a.color == b.color) || a.uv != b.uv) c.visible = true;
    const float move = std::max(std::fabs(a.position.x - b.position.x), std::fabs(a.position.y - b.position.y));
    if (!(move < kVisibleMove)) c.visible = true;  // a position that is not a number counts too
    if (move > c.largest_move) c.largest_move = move;
    if (c.visible && c.largest_move >= enough) break;
  }
  return c;
}

}  // namespace

FrameChange RedrawRule::compare(const DrawList& list, const RectI& view) const {
  if (!has_shown_) return {};
  return compare_lists(list, view, shown_, shown_versions_, view_, std::numeric_limits<float>::infinity());
}

bool RedrawRule::wants(const DrawList& list, const RectI& view, float seconds, bool touched) {
  const float dt = seconds > 0.f ? seconds : 0.f;
  since_shown_ += dt;
  since_input_ = touched ? 0.f : since_input_ + dt;
  if (!has_shown_) return true;
  const float fast = kCalmSpeed * since_shown_;  // pixels moved since the shown frame that count as fast
  const FrameChange c = compare_lists(list, view, shown_, shown_versions_, view_, fast);
  if (!c.visible) return false;
  if (c.reshaped || since_input_ < kCalmAfter || c.largest_move >= fast) return true;
  // A calm drift: drawn once the calm rate's period has (nearly) passed; three quarters of it
  // lets a 60 Hz loop draw every second frame despite uneven frame lengths.
  return since_shown_ >= 0.75f / static_cast<float>(kCalmRate);
}

void RedrawRule::shown(DrawList& list, const RectI& view) {
  std::swap(shown_, list);
  shown_versions_.clear();
  for (const DrawBatch& b : shown_.batches) shown_versions_.push_back(b.texture ? b.texture->version() : 0u);
  view_ = view;
  has_shown_ = true;
  since_shown_ = 0.f;
}

int loop_frame_rate(int target, bool focused, bool hidden, bool paused) {
  const int cap = hidden || (!focused && paused) ? kIdleRate : (focused ? 0 : kUnfocusedRate);
  if (cap == 0) return target;
  return target > 0 ? std::min(target, cap) : cap;
}

}  // namespace sd
