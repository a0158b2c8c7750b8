/*
 * Writes JSON as text, without building a tree of values. Each typed setter encodes its value and
 * hands it to set_raw, the one place that changes the fields, and str joins the stored pieces. A
 * nested object is turned into text when it is set, so later changes to it don't show in its
 * parent. Text given to set_raw or json_array is copied out unchecked and must already be valid
 * JSON.
 */
#include "platform/formats/json.hpp"

#include <cmath>
#include <cstdio>

namespace sd {

std::string json_quote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

JsonObject& JsonObject::set_raw(std::string_view key, std::string json) {
  for (auto& [k, v] : fields_)
    if (k == key) {
      v = std::move(json);
      return *this;
    }
  fields_.emplace_back(std::string(key), std::move(json));
  return *this;
}

JsonObject& JsonObject::set(std::string_view key, std::string_view text) { return set_raw(key, json_quote(text)); }

JsonObject& JsonObject::set(std::string_view key, double number) {
  // JSON has no notation for infinity or NaN, so these are written as null.
  if (!std::isfinite(number)) return set_null(key);
  char buf[64];
  // Nine significant digits are enough to restore a float exactly, but a double may be rounded:
  // 1/3 becomes 0.333333333.
  std::snprintf(buf, sizeof buf, "%.9g", number);
  return set_raw(key, buf);
}

JsonObject& JsonObject::set(std::string_view key, long long number) { return set_raw(key, std::to_string(number)); }
JsonObject& JsonObject::set(std::string_view key, bool flag) { return set_raw(key, flag ? "true" : "false"); }
JsonObject& JsonObject::set(std::string_view key, const JsonObject& object) { return set_raw(key, object.str()); }
JsonObject& JsonObject::set_null(std::string_view key) { return set_raw(key, "null"); }

bool JsonObject::has(std::string_view key) const {
  for (auto& f : fields_)
    if (f.first == key) return true;
  return false;
}

std::string JsonObject::str() const {
  std::string out = "{";
  bool first = true;
  for (auto& [k, v] : fields_) {
    if (!first) out += ", ";
    first = false;
    // Keys are stored plain and escaped only here, which lets has and set_raw compare them with
    // the caller's text.
    out += json_quote(k);
    out += ": ";
    out += v;
  }
  out += "}";
  return out;
}

std::string json_array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += items[i];
  }
  out += "]";
  return out;
}

}  // namespace sd
