#include "platform/storage/prefs.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/storage/background_writer.hpp"
#include "platform/storage/files.hpp"

namespace sd {

namespace {

// Counting '\r' as blank lets files with CRLF line ends parse the same way.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool needs_escape(unsigned char c) { return c <= 0x20 || c == 0x7f || c == '%' || c == '=' || c == '#'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the %XX escapes; false on a malformed escape.
bool unescape_key(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Both digits must be present: "a%4" has i = 1 and size 3, so it is refused.
    if (i + 2 >= in.size()) return false;
    const int hi = hex_digit(in[i + 1]);
    const int lo = hex_digit(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool parse_int32(std::string_view s, std::int32_t& out) {
  // from_chars takes a minus sign but no plus, so a plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // A number out of range sets ec, and the end check refuses trailing text such as "12x".
  return ec == std::errc{} && p == s.data() + s.size();
}

}  // namespace

PrefsParse parse_prefs(std::string_view text) {
  PrefsParse r;
  std::size_t line_no = 0;
  std::string key;
  // A UTF-8 byte-order mark that an editor put at the start is not part of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    ++line_no;
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    auto skip = [&](const char* why) { r.warnings.push_back("line " + std::to_string(line_no) + ": " + why); };
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      skip("no '=' between key and value");
      continue;
    }
    const std::string_view raw_key = trim(line.substr(0, eq));
    const std::string_view raw_value = trim(line.substr(eq + 1));
    if (raw_key.empty()) {
      skip("empty key");
      continue;
    }
    if (!unescape_key(raw_key, key)) {
      skip("malformed %XX escape in the key");
      continue;
    }
    std::int32_t value = 0;
    if (!parse_int32(raw_value, value)) {
      skip("the value is not a 32-bit whole number");
      continue;
    }
    if (r.values.count(key))
      r.warnings.push_back("line " + std::to_string(line_no) + ": key repeated; this later line wins");
    r.values.insert_or_assign(key, value);
  }
  return r;
}

std::string format_prefs(const PrefsMap& values) {
  std::string out;
  format_prefs_into(values, out);
  return out;
}

void format_prefs_into(const PrefsMap& values, std::string& out) {
  static const char* hex = "0123456789ABCDEF";
  out.assign("# Stardrift preferences: one \"key = value\" a line, values are 32-bit integers.\n");
  for (const auto& [k, v] : values) {
    for (unsigned char c : k) {
      if (needs_escape(c)) {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
    }
    out += " = ";
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, ec == std::errc{} ? end : digits);
    out += '\n';
  }
}

PrefsMap merge_prefs(const PrefsMap& base, const PrefsMap& mine, const PrefsMap& theirs, const PrefsMergeRules& rules) {
  const auto value = [](const PrefsMap& m, const std::string& k) -> std::optional<std::int32_t> {
    const auto it = m.find(k);
    if (it == m.end()) return std::nullopt;
    return it->second;
  };
  const auto listed = [](const std::vector<std::string>& keys, const std::string& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  };
  PrefsMap out = theirs;
  for (const auto& [k, v] : mine) {
    const std::optional<std::int32_t> b = value(base, k), t = value(theirs, k);
    if (listed(rules.highest, k)) {
      out[k] = t ? std::max(*t, v) : v;
    } else if (listed(rules.counted, k)) {
      const std::int64_t change = std::int64_t{v} - b.value_or(0);
      const std::int64_t sum = std::int64_t{t ? *t : b.value_or(0)} + change;
      out[k] = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, INT32_MAX));
    } else if (!b || *b != v) {
      out[k] = v;  // this copy's change
    }
  }
  // A key this copy removed does not happen (the game never deletes keys): the file's stays.
  return out;
}

Prefs::~Prefs() { flush(); }

void Prefs::merge_before_writes(PrefsMergeRules rules) {
  merge_ = true;
  rules_ = std::move(rules);
}

void Prefs::merge_with_file() {
  if (!merge_ || path_.empty()) return;
  files::BackgroundWriter& writer = files::BackgroundWriter::instance();
  writer.drain_if_busy(path_);  // the file must show this run's own last write, not an older one
  const files::ReadResult file = files::read(path_, kMaxFileBytes);
  // A file that is gone or cannot be read now says nothing of the other copy: nothing to merge.
  if (file.status != files::ReadStatus::Ok) return;
  values_ = merge_prefs(base_, values_, parse_prefs(file.bytes).values, rules_);
}

void Prefs::open(const std::string& path, bool persist) {
  values_.clear();
  base_.clear();
  path_ = path;
  persist_ = persist;
  pending_ = false;
  retry_ = true;
  warned_write_ = false;
  if (persist && files::remove_stale_temporary(path))
    std::fprintf(stderr,
                 "stardrift: note: preferences: removed %s, left by a write that was cut off or put in its way\n",
                 files::temporary_of(path).c_str());
  const files::ReadResult file = files::read(path, kMaxFileBytes, files::Links::Refuse);
  if (file.status == files::ReadStatus::Missing) return;
  if (file.status == files::ReadStatus::Error) {
    std::fprintf(stderr, "stardrift: warning: preferences: %s; starting empty, and changes are kept in memory only\n",
                 file.error.c_str());
    persist_ = false;
    return;
  }
  PrefsParse parsed = parse_prefs(file.bytes);
  for (const std::string& w : parsed.warnings)
    std::fprintf(stderr, "stardrift: warning: preferences %s, %s\n", path.c_str(), w.c_str());
  values_ = std::move(parsed.values);
  base_ = values_;
}

void Prefs::open_in_memory() {
  values_.clear();
  path_.clear();
  persist_ = false;
  pending_ = false;
}

std::int32_t Prefs::get_int(std::string_view key, std::int32_t fallback) const {
  const auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool Prefs::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::set_int(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Setting the same value again does not cause a write.
    if (it->second == value) return;
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
  if (persist_) {
    pending_ = true;
    retry_ = true;
  }
}

bool Prefs::flush() {
  // Must come before the test of pending_, since a failed background write sets it again here.
  collect_write();
  if (!pending_) return true;
  if (!save()) {
    retry_ = false;
    return false;
  }
  pending_ = false;
  return true;
}

void Prefs::end_frame(World&) { write_pending(); }

void Prefs::write_pending() {
  files::BackgroundWriter& writer = files::BackgroundWriter::instance();
  if (!writer.enabled()) {
    if (pending_ && retry_) flush();
    return;
  }
  if (!path_.empty() && !writer.busy(path_)) collect_write();  // without waiting
  if (!pending_ || !retry_ || path_.empty() || scratch_) return;
  remake_folder();
  merge_with_file();
  if (merge_) base_ = values_;
  format_prefs_into(values_, text_);
  // The writer takes the text and hands back a spare buffer of an earlier write for the next one.
  writer.submit_swapping(path_, text_);
  pending_ = false;
}

void Prefs::collect_write() {
  if (path_.empty()) return;
  files::BackgroundWriter& writer = files::BackgroundWriter::instance();
  writer.drain_if_busy(path_);
  files::BackgroundWriter::Outcome o;
  if (!writer.take_outcome(path_, o)) return;
  // In scratch mode values_ is not what belongs in the file, so a failure must not mark it for
  // writing.
  if (!o.ok && !scratch_) {
    pending_ = true;
    retry_ = false;
  }
  report_write(o.ok, o.error);
}

void Prefs::report_write(bool ok, const std::string& error) {
  if (ok) {
    if (warned_write_) std::fprintf(stderr, "stardrift: note: preferences are saved again in %s\n", path_.c_str());
    warned_write_ = false;
    return;
  }
  if (!warned_write_) {
    std::fprintf(stderr,
                 "stardrift: warning: preferences not saved: %s; progress cannot be saved until writing works again, "
                 "changes are kept in memory\n",
                 error.c_str());
    warned_write_ = true;
  }
}

void Prefs::begin_scratch() {
  // A second call must not replace the saved values with scratch ones.
  if (scratch_) return;
  // Flushed before the copy, so that saved_.pending is true only if the real values still wait to
  // be written.
  flush();
  saved_ = Saved{values_, persist_, pending_};
  scratch_ = true;
  persist_ = false;
  pending_ = false;
}

void Prefs::end_scratch() {
  if (!scratch_) return;
  scratch_ = false;
  values_ = std::move(saved_.values);
  persist_ = saved_.persist;
  // Changes that could not be written before scratch mode are still pending after it.
  pending_ = saved_.pending;
  saved_ = Saved{};
}

void Prefs::remake_folder() {
  if (before_write) before_write(path_);
}

bool Prefs::save() {
  if (path_.empty() || scratch_) return false;
  // A write still with the background writer lands first, so that it cannot replace this newer one.
  files::BackgroundWriter::instance().drain_if_busy(path_);
  files::BackgroundWriter::Outcome earlier;
  files::BackgroundWriter::instance().take_outcome(path_, earlier);  // superseded by this write
  merge_with_file();
  if (merge_) base_ = values_;
  std::string error;
  remake_folder();
  format_prefs_into(values_, text_);
  const bool ok = files::write_atomic(path_, text_, &error);
  report_write(ok, error);
  return ok;
}

}  // namespace sd
