// The MS-NRBF binary serialisation format (the .NET binary formatter's), for one shape of
// object: a System.Collections.Generic.List`1 of class records whose members are all 32-bit
// integers.
//
// The writer produces exactly the bytes the .NET formatter writes for such a list when it was
// built by appending its records one by one: serialisation header, the library record of the
// element class, the list's class record (`_items`, `_size`, `_version`), the element array
// with the list's capacity, the array's entries as member references followed by runs of
// nulls, then one class record with its member types for the first element and short
// class-with-id records for the rest, and the end record.
//
// The reader accepts exactly that shape, from any library name, and nothing else: any other
// record type, a wrong type or member name, an id, count or length out of range, a null
// element, trailing bytes or a truncated file is a failure with a reason. It never reads past
// the input and allocates in proportion to the input's size only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sd::nrbf {

struct ListSchema {
  std::string element_class;         // e.g. "LevelInfor"
  std::vector<std::string> members;  // the element's 32-bit integer members, in order
  std::string library;               // the element's library, as the writer records it
};

inline constexpr std::size_t kMaxRecords = 1u << 20;      // elements of the list
inline constexpr std::size_t kMaxArrayLength = 1u << 21;  // capacity of its array
inline constexpr std::size_t kMaxStringBytes = 4096;      // any name in the file

struct ReadResult {
  enum class Kind { List, Null, Error };
  Kind kind = Kind::Error;
  // The members of every record in order: record i is values[i * members .. (i + 1) * members).
  std::vector<std::int32_t> values;
  std::size_t records = 0;
  std::string library;  // the element class's library as the file names it
  std::string error;    // the reason, for Error
  bool ok() const { return kind != Kind::Error; }
};

ReadResult read_list(std::span<const std::uint8_t> bytes, const ListSchema& schema);
inline ReadResult read_list(std::string_view bytes, const ListSchema& schema) {
  return read_list({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, schema);
}

// `values` holds whole records (a multiple of the member count). The list's capacity and its
// modification counter are those of a list built by appending the records one by one.
std::string write_list(const ListSchema& schema, std::span<const std::int32_t> values);

// The capacity such a list has after `count` appends: 0, then 4, 8, 16, ...
std::size_t grown_capacity(std::size_t count);

}  // namespace sd::nrbf
