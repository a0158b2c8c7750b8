#include <charconv>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/formats/numbers.hpp"

namespace sd {
namespace {

// The strtod reader of the browser build must read every text as std::from_chars does: the same
// end, the same error, the same value.
template <class T>
void same_as_from_chars(const std::string& text) {
  T want = -7, got = -7;
  const char* b = text.data();
  const char* e = b + text.size();
  const auto w = std::from_chars(b, e, want);
  const auto g = real_from_chars(b, e, got);
  EXPECT_EQ(g.ec, w.ec) << '"' << text << '"';
  EXPECT_EQ(g.ptr - b, w.ptr - b) << '"' << text << '"';
  if (w.ec == std::errc{}) {
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << text;
    else
      EXPECT_EQ(got, want) << '"' << text << '"';
  }
}

TEST(Numbers, TheFallbackReadsRealNumbersAsFromChars) {
  const char* texts[] = {"0",    "-0",      "1.5",    "-2.25",    ".5",     "5.",    "1e3",
                         "1E-2", "-1.5e+2", "1e",     "1e+",      "12abc",  "0x1p3", "-0x10",
                         "0X",   "inf",     "-inf",   "infinity", "nan",    "NaN",   "",
                         "-",    "+1",      " 1",     "\t1",      ".",      "-.",    "abc",
                         "e5",   "1.2.3",   "3.4e39", "1e400",    "-1e400", "0.1",   "123456789.125",
                         "7 "};
  for (const char* t : texts) {
    same_as_from_chars<float>(t);
    same_as_from_chars<double>(t);
  }
}

}  // namespace
}  // namespace sd
