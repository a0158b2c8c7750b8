// A small JSON object writer for run reports and progress dumps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sd {

std::string json_quote(std::string_view s);

// Keys keep their insertion order; setting a key again replaces its value in place.
class JsonObject {
public:
  JsonObject& set(std::string_view key, std::string_view text);  // a string value
  JsonObject& set(std::string_view key, const char* text) { return set(key, std::string_view(text)); }
  JsonObject& set(std::string_view key, double number);
  JsonObject& set(std::string_view key, long long number);
  JsonObject& set(std::string_view key, int number) { return set(key, static_cast<long long>(number)); }
  JsonObject& set(std::string_view key, std::size_t number) { return set(key, static_cast<long long>(number)); }
  JsonObject& set(std::string_view key, bool flag);
  JsonObject& set(std::string_view key, const JsonObject& object);
  JsonObject& set_null(std::string_view key);
  JsonObject& set_raw(std::string_view key, std::string json);  // already-encoded JSON
  bool has(std::string_view key) const;
  std::string str() const;

private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

std::string json_array(const std::vector<std::string>& encoded_items);

}  // namespace sd
