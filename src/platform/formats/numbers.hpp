// Reading numbers from text with std::from_chars's rules everywhere the game is built. Where
// the C++ library has from_chars for integers only (libc++ 14, the browser build's), real
// numbers are read with strtod in the C locale after the same checks of their form: no leading
// space or plus sign and no hexadecimal, the number starting at the first character.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace sd {

// Real numbers by strtod with from_chars's rules of form (see above); what from_chars below
// uses where the library lacks the real-number overloads, and testable everywhere.
template <class T>
std::from_chars_result real_from_chars(const char* first, const char* last, T& out) {
  static_assert(std::is_floating_point_v<T>);
  std::from_chars_result r{first, std::errc::invalid_argument};
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last) return r;
  const char c = *digits;
  const bool starts = (c >= '0' && c <= '9') || c == '.' || c == 'i' || c == 'I' || c == 'n' || c == 'N';
  if (!starts) return r;
  std::string text(first, last);
  // "0x..." reads as 0 followed by other text under from_chars's general format.
  const std::size_t at = static_cast<std::size_t>(digits - first);
  if (c == '0' && at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) text.resize(at + 1);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return r;
  r.ptr = first + (end - text.c_str());
  if (errno == ERANGE || (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))) {
    r.ec = std::errc::result_out_of_range;
    return r;
  }
  out = static_cast<T>(v);
  r.ec = std::errc{};
  return r;
}

template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& out) {
#if !defined(__cpp_lib_to_chars)
  if constexpr (std::is_floating_point_v<T>)
    return real_from_chars(first, last, out);
  else
    return std::from_chars(first, last, out);
#else
  return std::from_chars(first, last, out);
#endif
}

}  // namespace sd
