#include "platform/storage/nrbf.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace sd::nrbf {

namespace {

// Record types of the format that this shape uses.
enum Record : std::uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryArray = 7,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
};
enum BinaryType : std::uint8_t { kPrimitive = 0, kClass = 4 };
enum PrimitiveType : std::uint8_t { kInt32 = 8 };
enum ArrayType : std::uint8_t { kSingle = 0 };

constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
constexpr std::string_view kListSuffix = "]]";
// The ids write_list() gives out; element i gets kFirstElementId + i, so the third element is 6.
// The reader does not expect these numbers and follows whatever positive ids the file uses.
constexpr std::int32_t kRootId = 1, kLibraryId = 2, kArrayId = 3, kFirstElementId = 4;

// ---------------------------------------------------------------------------------------------
// Reading

// Reads the bytes in order. The first failure is kept and stops the cursor: from then on every
// read gives zero or an empty string, and the reader returns at its next check of failed().
class Cursor {
public:
  explicit Cursor(std::span<const std::uint8_t> b) : b_(b) {}
  std::size_t offset() const { return at_; }
  // Also true after a failure, which moves the cursor to the end, so it says nothing about success
  // without failed().
  bool at_end() const { return at_ == b_.size(); }
  bool failed() const { return failed_; }
  const std::string& failure() const { return why_; }

  std::uint8_t u8(const char* what) {
    if (!need(1, what)) return 0;
    return b_[at_++];
  }
  std::int32_t i32(const char* what) {
    if (!need(4, what)) return 0;
    // Built byte by byte, lowest first, so neither the host's byte order nor the alignment of the
    // input matters: 03 01 00 00 gives 259.
    const std::uint32_t v = std::uint32_t(b_[at_]) | std::uint32_t(b_[at_ + 1]) << 8 |
                            std::uint32_t(b_[at_ + 2]) << 16 | std::uint32_t(b_[at_ + 3]) << 24;
    at_ += 4;
    return static_cast<std::int32_t>(v);
  }
  // A length-prefixed UTF-8 string: the length is 7 bits a byte, low bits first, at most 5
  // bytes.
  std::string_view string(const char* what) {
    std::uint32_t len = 0;
    // The top bit of each byte says that another follows. AC 02 gives 0x2c, which is 44, plus 2 <<
    // 7, which is 256: a length of 300. A sixth byte would need a shift of 35, beyond the 32 bits
    // of len, and is refused before it is read.
    for (int shift = 0;; shift += 7) {
      if (shift > 28) {
        fail(std::string("over-long length prefix of ") + what);
        return {};
      }
      const std::uint8_t byte = u8(what);
      if (failed_) return {};
      len |= std::uint32_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) break;
    }
    if (len > kMaxStringBytes) {
      fail(std::string(what) + " is longer than " + std::to_string(kMaxStringBytes) + " bytes");
      return {};
    }
    if (!need(len, what)) return {};
    // A view into the input, not a copy. Names that outlive the current step, such as those in
    // libraries_, are copied into a std::string by the caller.
    std::string_view s(reinterpret_cast<const char*>(b_.data() + at_), len);
    at_ += len;
    return s;
  }

  // Checks often run on the zeros that a failed read returns and then fail as well. Returning
  // early here keeps the first cause: a file cut off inside the version number is reported as
  // truncated, not as having version 0.0.
  void fail(std::string why) {
    if (failed_) return;
    failed_ = true;
    // The position goes into the text before at_ moves to the end, or every message would name the
    // file's last byte.
    why_ = std::move(why) + " (at byte " + std::to_string(at_) + ")";
    at_ = b_.size();
  }

private:
  bool need(std::size_t n, const char* what) {
    if (failed_) return false;
    // at_ never exceeds the size, so the subtraction cannot wrap, whereas at_ + n could for a
    // large n.
    if (b_.size() - at_ >= n) return true;
    failed_ = true;
    why_ = std::string("truncated file: ") + what + " is cut off at byte " + std::to_string(b_.size());
    at_ = b_.size();
    return false;
  }
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
  bool failed_ = false;
  std::string why_;
};

class Reader {
public:
  Reader(std::span<const std::uint8_t> bytes, const ListSchema& schema) : in_(bytes), schema_(schema) {}

  // The first failure ends the reading: every step below returns once the cursor has failed,
  // and the result is then that failure.
  ReadResult run() {
    ReadResult r = body();
    if (in_.failed()) {
      // A fresh result drops whatever body() had filled in before the failure, so an Error never
      // carries part of a list.
      r = ReadResult{};
      r.kind = ReadResult::Kind::Error;
      r.error = in_.failure();
    }
    return r;
  }

private:
  ReadResult body() {
    ReadResult r;
    header();
    if (in_.failed()) return r;
    // Libraries may come first; then the list itself, or a null.
    std::uint8_t rec = in_.u8("record type");
    while (rec == kBinaryLibrary && !in_.failed()) {
      library();
      rec = in_.u8("record type");
    }
    if (in_.failed()) return r;
    if (rec == kObjectNull) {
      if (in_.u8("record type") != kMessageEnd) return fail(r, "a null object must be followed by the end record");
      if (!in_.at_end()) return fail(r, "bytes after the end record");
      r.kind = ReadResult::Kind::Null;
      return r;
    }
    if (rec != kSystemClassWithMembersAndTypes) return fail(r, unexpected(rec, "the list's class record"));
    list_record();
    if (in_.failed()) return r;

    rec = next_record();
    if (in_.failed()) return r;
    if (rec != kBinaryArray) return fail(r, unexpected(rec, "the element array"));
    array_record();

    while (!in_.failed()) {
      rec = next_record();
      if (in_.failed()) return r;
      if (rec == kMessageEnd) break;
      if (rec == kClassWithMembersAndTypes)
        element_with_types();
      else if (rec == kClassWithId)
        element_with_id();
      else
        return fail(r, unexpected(rec, "an element record or the end record"));
    }
    if (in_.failed()) return r;
    if (!in_.at_end()) return fail(r, "bytes after the end record");

    // Every slot of the list must name an element that the file defines.
    std::sort(defined_.begin(), defined_.end());
    for (std::size_t i = 1; i < defined_.size(); ++i)
      if (defined_[i].id == defined_[i - 1].id)
        return fail(r, "element id " + std::to_string(defined_[i].id) + " is defined twice");
    std::vector<std::int32_t> referenced = slots_;
    std::sort(referenced.begin(), referenced.end());
    for (const Element& e : defined_)
      if (!std::binary_search(referenced.begin(), referenced.end(), e.id))
        return fail(r, "element " + std::to_string(e.id) + " is not in the list");
    const std::size_t m = schema_.members.size();
    r.values.reserve(slots_.size() * m);
    for (std::int32_t id : slots_) {
      const auto it = std::lower_bound(defined_.begin(), defined_.end(), Element{id, 0});
      if (it == defined_.end() || it->id != id)
        return fail(r, "the list refers to object " + std::to_string(id) + ", which the file does not hold");
      const auto from = values_.begin() + static_cast<std::ptrdiff_t>(it->first_value);
      r.values.insert(r.values.end(), from, from + static_cast<std::ptrdiff_t>(m));
    }
    r.records = slots_.size();
    r.library = element_library_;
    r.kind = ReadResult::Kind::List;
    return r;
  }

  // Hands r back so that body() can record a failure and return in one statement. The result is
  // not marked here; run() does that from the cursor's state.
  ReadResult& fail(ReadResult& r, std::string why) {
    in_.fail(std::move(why));
    return r;
  }

  struct Element {
    std::int32_t id;
    // Index into values_ of the element's first member. An index stays valid while values_ grows,
    // where a pointer would not.
    std::size_t first_value;
    bool operator<(const Element& o) const { return id < o.id; }
  };

  static std::string unexpected(std::uint8_t rec, const char* wanted) {
    return "record type " + std::to_string(rec) + " where " + wanted + " belongs";
  }

  // Gives the type of the next record that is not a library, taking in any libraries on the way. A
  // failed read gives 0, which is not kBinaryLibrary, so the loop ends on truncated input too.
  std::uint8_t next_record() {
    std::uint8_t rec = in_.u8("record type");
    while (rec == kBinaryLibrary) {
      library();
      rec = in_.u8("record type");
    }
    return rec;
  }

  void header() {
    if (in_.u8("serialisation header") != kHeader)
      return in_.fail("not a binary-formatter file: no serialisation header");
    in_.i32("root id");
    in_.i32("header id");
    const std::int32_t major = in_.i32("format version");
    const std::int32_t minor = in_.i32("format version");
    if (major != 1 || minor != 0)
      return in_.fail("format version " + std::to_string(major) + "." + std::to_string(minor) + ", not 1.0");
  }

  void claim_id(std::int32_t id, const char* what) {
    if (id <= 0) return in_.fail(std::string(what) + " has the id " + std::to_string(id) + ", not a positive one");
    // Ids seen so far are few outside the elements, which are checked against the slots.
    if (std::find(ids_.begin(), ids_.end(), id) != ids_.end())
      return in_.fail("id " + std::to_string(id) + " is used twice");
    ids_.push_back(id);
  }

  void library() {
    const std::int32_t id = in_.i32("library id");
    claim_id(id, "a library");
    // The limit keeps the linear searches through ids_ and libraries_ short, whatever the file
    // holds.
    if (libraries_.size() >= 16) return in_.fail("too many library records");
    libraries_.push_back({id, std::string(in_.string("library name"))});
  }

  // The pointer goes into libraries_ and is valid only until the next library is added, so
  // list_record() copies the name straight away.
  const std::string* library_name(std::int32_t id) const {
    for (const auto& [lid, name] : libraries_)
      if (lid == id) return &name;
    return nullptr;
  }

  void expect_name(std::string_view got, std::string_view want, const char* what) {
    if (got != want)
      return in_.fail(std::string(what) + " is '" + std::string(got) + "', not '" + std::string(want) + "'");
  }

  void list_record() {
    root_id_ = in_.i32("list id");
    claim_id(root_id_, "the list");
    const std::string_view type = in_.string("list type name");
    // System.Collections.Generic.List`1[[<element>, <library>]]
    if (type.size() < kListPrefix.size() + kListSuffix.size() || type.substr(0, kListPrefix.size()) != kListPrefix ||
        type.substr(type.size() - kListSuffix.size()) != kListSuffix)
      return in_.fail("the root object is a '" + std::string(type) + "', not a generic list");
    const std::string_view arg = type.substr(kListPrefix.size(), type.size() - kListPrefix.size() - kListSuffix.size());
    const std::size_t comma = arg.find(',');
    const std::string_view elem = arg.substr(0, comma);
    if (elem != schema_.element_class || comma == std::string_view::npos)
      return in_.fail("a list of '" + std::string(arg) + "', not of " + schema_.element_class);
    std::string_view lib = arg.substr(comma + 1);
    while (!lib.empty() && lib.front() == ' ') lib.remove_prefix(1);
    list_library_ = std::string(lib);

    if (in_.i32("member count") != 3) return in_.fail("the list record does not have 3 members");
    expect_name(in_.string("member name"), "_items", "the list's first member");
    expect_name(in_.string("member name"), "_size", "the list's second member");
    expect_name(in_.string("member name"), "_version", "the list's third member");
    if (in_.u8("member type") != kClass || in_.u8("member type") != kPrimitive || in_.u8("member type") != kPrimitive)
      return in_.fail("the list's members are not of the types class, int, int");
    expect_name(in_.string("array type name"), schema_.element_class + "[]", "the type of _items");
    element_library_id_ = in_.i32("library id");
    const std::string* lname = library_name(element_library_id_);
    if (!lname)
      return in_.fail("_items names library " + std::to_string(element_library_id_) +
                      ", which the file has not declared");
    if (*lname != list_library_)
      return in_.fail("the element library '" + *lname + "' differs from the list's '" + list_library_ + "'");
    element_library_ = *lname;
    if (in_.u8("primitive type") != kInt32 || in_.u8("primitive type") != kInt32)
      return in_.fail("_size and _version are not 32-bit integers");

    if (in_.u8("record type") != kMemberReference) return in_.fail("_items is not a reference to an array");
    items_id_ = in_.i32("array reference");
    if (items_id_ <= 0) return in_.fail("_items refers to id " + std::to_string(items_id_));
    const std::int32_t size = in_.i32("_size");
    in_.i32("_version");
    if (size < 0 || static_cast<std::size_t>(size) > kMaxRecords)
      return in_.fail("_size " + std::to_string(size) + " is out of range (0 to " + std::to_string(kMaxRecords) + ")");
    size_ = static_cast<std::size_t>(size);
  }

  void array_record() {
    const std::int32_t id = in_.i32("array id");
    if (id != items_id_)
      return in_.fail("the array has id " + std::to_string(id) + ", but _items refers to " + std::to_string(items_id_));
    claim_id(id, "the array");
    if (in_.u8("array kind") != kSingle) return in_.fail("the element array is not a single-dimension array");
    if (in_.i32("array rank") != 1) return in_.fail("the element array's rank is not 1");
    const std::int32_t length = in_.i32("array length");
    if (length < 0 || static_cast<std::size_t>(length) > kMaxArrayLength)
      return in_.fail("array length " + std::to_string(length) + " is out of range (0 to " +
                      std::to_string(kMaxArrayLength) + ")");
    if (static_cast<std::size_t>(length) < size_)
      return in_.fail("array length " + std::to_string(length) + " is below the list's size " + std::to_string(size_));
    if (in_.u8("array element type") != kClass) return in_.fail("the array's elements are not class records");
    expect_name(in_.string("array element type name"), schema_.element_class, "the array's element type");
    if (in_.i32("library id") != element_library_id_)
      return in_.fail("the array's element library differs from the list's");

    const std::size_t len = static_cast<std::size_t>(length);
    std::size_t filled = 0;
    while (filled < len) {
      const std::uint8_t rec = in_.u8("array entry");
      std::size_t nulls = 0;
      if (rec == kMemberReference) {
        const std::int32_t ref = in_.i32("element reference");
        if (filled >= size_)
          return in_.fail("array slot " + std::to_string(filled) + " beyond the list's size holds an element");
        if (ref <= 0) return in_.fail("array slot " + std::to_string(filled) + " refers to id " + std::to_string(ref));
        slots_.push_back(ref);
        ++filled;
        continue;
      }
      if (rec == kObjectNull)
        nulls = 1;
      else if (rec == kObjectNullMultiple256)
        nulls = in_.u8("null count");
      else if (rec == kObjectNullMultiple) {
        const std::int32_t n = in_.i32("null count");
        if (n < 0) return in_.fail("negative null count");
        nulls = static_cast<std::size_t>(n);
      } else {
        return in_.fail(unexpected(rec, "an array entry"));
      }
      if (nulls == 0) return in_.fail("a run of zero nulls");
      if (nulls > len - filled) return in_.fail("the nulls run past the end of the array");
      if (filled < size_) return in_.fail("element " + std::to_string(filled) + " of the list is null");
      filled += nulls;
    }
  }

  // The id is claimed first because claim_element() records the current end of values_ as the
  // place where this element's values start. If the claim fails, the reads below only add zeros,
  // and run() discards them.
  void element_values(std::int32_t id) {
    claim_element(id);
    for (std::size_t i = 0; i < schema_.members.size(); ++i) values_.push_back(in_.i32("member value"));
  }

  void claim_element(std::int32_t id) {
    if (id <= 0) return in_.fail("an element has the id " + std::to_string(id));
    if (defined_.size() >= slots_.size()) return in_.fail("more element records than the list holds");
    if (id == root_id_ || id == items_id_ || library_name(id))
      return in_.fail("id " + std::to_string(id) + " is used twice");
    defined_.push_back({id, values_.size()});
  }

  void element_with_types() {
    const std::int32_t id = in_.i32("element id");
    expect_name(in_.string("element class name"), schema_.element_class, "an element's class");
    const std::int32_t count = in_.i32("member count");
    if (count < 0 || static_cast<std::size_t>(count) != schema_.members.size())
      return in_.fail("the element class has " + std::to_string(count) + " members, not " +
                      std::to_string(schema_.members.size()));
    for (const std::string& want : schema_.members) expect_name(in_.string("member name"), want, "an element member");
    for (std::size_t i = 0; i < schema_.members.size(); ++i)
      if (in_.u8("member type") != kPrimitive) return in_.fail("an element member is not a primitive");
    for (std::size_t i = 0; i < schema_.members.size(); ++i)
      if (in_.u8("primitive type") != kInt32) return in_.fail("an element member is not a 32-bit integer");
    if (in_.i32("library id") != element_library_id_) return in_.fail("an element's library differs from the list's");
    element_values(id);
    if (classes_.size() >= 16) return in_.fail("too many element class records");
    classes_.push_back(id);
  }

  void element_with_id() {
    const std::int32_t id = in_.i32("element id");
    const std::int32_t meta = in_.i32("class id");
    if (std::find(classes_.begin(), classes_.end(), meta) == classes_.end())
      return in_.fail("an element refers to class record " + std::to_string(meta) + ", which is not a " +
                      schema_.element_class);
    element_values(id);
  }

  Cursor in_;
  // A reference, so the schema must outlive the Reader; read_list() uses the Reader up within a
  // single call.
  const ListSchema& schema_;
  std::vector<std::pair<std::int32_t, std::string>> libraries_;
  std::vector<std::int32_t> ids_;      // ids of the list, its array and the libraries
  std::vector<std::int32_t> classes_;  // ids of elements that carry the class's member types
  std::vector<std::int32_t> slots_;    // element id of each list slot
  // In file order until body() sorts it by id.
  std::vector<Element> defined_;
  // Member values in file order, as many for each entry of defined_ as the schema has members.
  std::vector<std::int32_t> values_;
  std::string list_library_, element_library_;
  std::int32_t root_id_ = 0, items_id_ = 0, element_library_id_ = 0;
  // The list's _size, not the array's length.
  std::size_t size_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
  void u8(std::uint8_t v) { out += static_cast<char>(v); }
  void i32(std::int32_t v) {
    // Shifting the unsigned form gives the two's complement bytes, lowest first: -1 becomes FF FF
    // FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    for (int s = 0; s < 32; s += 8) out += static_cast<char>((u >> s) & 0xff);
  }
  void string(std::string_view s) {
    std::size_t n = s.size();
    // Mirrors Cursor::string(): a length of 200 becomes C8 01. The test comes last so that an
    // empty string still gets its single 00 byte.
    do {
      std::uint8_t byte = n & 0x7f;
      n >>= 7;
      if (n) byte |= 0x80;
      u8(byte);
    } while (n);
    out += s;
  }
  std::string out;
};

}  // namespace

std::size_t grown_capacity(std::size_t count) {
  if (count == 0) return 0;
  // Rounds up to a power of two, but not below 4: 1 and 3 give 4, 5 gives 8, 8 stays 8 and 9 gives
  // 16.
  return std::max<std::size_t>(4, std::bit_ceil(count));
}

ReadResult read_list(std::span<const std::uint8_t> bytes, const ListSchema& schema) {
#if defined(__cpp_exceptions)
  try {
    // Malformed input is reported through the Cursor, not by exceptions. The catch is for the
    // vectors and strings that grow while reading.
    return Reader(bytes, schema).run();
  } catch (const std::bad_alloc&) {
    ReadResult r;
    r.kind = ReadResult::Kind::Error;
    r.error = "out of memory";
    return r;
  }
#else
  return Reader(bytes, schema).run();  // without exceptions, running out of memory ends the program
#endif
}

std::string write_list(const ListSchema& schema, std::span<const std::int32_t> values) {
  const std::size_t m = schema.members.size();
  // A schema without members gives an empty list instead of a division by zero. Values that do not
  // fill a whole record are left out: 7 values with 3 members make 2 records.
  const std::size_t count = m ? values.size() / m : 0;
  const std::size_t capacity = grown_capacity(count);
  Writer w;
  w.out.reserve(300 + count * (6 + 4 * m));

  w.u8(kHeader);
  w.i32(kRootId);
  w.i32(-1);  // no header object
  w.i32(1);
  w.i32(0);

  // The library has to precede the list, whose record refers to it by id; list_record() refuses an
  // id it has not yet seen.
  w.u8(kBinaryLibrary);
  w.i32(kLibraryId);
  w.string(schema.library);

  w.u8(kSystemClassWithMembersAndTypes);
  w.i32(kRootId);
  w.string(std::string(kListPrefix) + schema.element_class + ", " + schema.library + std::string(kListSuffix));
  w.i32(3);
  w.string("_items");
  w.string("_size");
  w.string("_version");
  // The three type bytes come together, followed by the details of each in the same order: class
  // name and library id for _items, then a primitive type for _size and for _version.
  w.u8(kClass);
  w.u8(kPrimitive);
  w.u8(kPrimitive);
  w.string(schema.element_class + "[]");
  w.i32(kLibraryId);
  w.u8(kInt32);
  w.u8(kInt32);
  w.u8(kMemberReference);
  w.i32(kArrayId);
  w.i32(static_cast<std::int32_t>(count));
  w.i32(static_cast<std::int32_t>(count));  // one modification per append

  w.u8(kBinaryArray);
  w.i32(kArrayId);
  w.u8(kSingle);
  w.i32(1);
  w.i32(static_cast<std::int32_t>(capacity));
  w.u8(kClass);
  w.string(schema.element_class);
  w.i32(kLibraryId);
  // The references name ids whose records come only after the array, so both loops must number the
  // elements alike.
  for (std::size_t i = 0; i < count; ++i) {
    w.u8(kMemberReference);
    w.i32(kFirstElementId + static_cast<std::int32_t>(i));
  }
  // The unused capacity takes the shortest record that can hold its count. 5 elements leave 3 of 8
  // slots, which fit a one-byte count; 600 leave 424 of 1024, which need the four-byte form. A
  // full array gets no null record, and array_record() would refuse a run of zero.
  const std::size_t nulls = capacity - count;
  if (nulls == 1) {
    w.u8(kObjectNull);
  } else if (nulls > 1 && nulls < 256) {
    w.u8(kObjectNullMultiple256);
    w.u8(static_cast<std::uint8_t>(nulls));
  } else if (nulls >= 256) {
    w.u8(kObjectNullMultiple);
    w.i32(static_cast<std::int32_t>(nulls));
  }

  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t id = kFirstElementId + static_cast<std::int32_t>(i);
    // The first element carries the class description, and the others point back to its id. An
    // empty list writes no element records, and so no description.
    if (i == 0) {
      w.u8(kClassWithMembersAndTypes);
      w.i32(id);
      w.string(schema.element_class);
      w.i32(static_cast<std::int32_t>(m));
      for (const std::string& name : schema.members) w.string(name);
      for (std::size_t k = 0; k < m; ++k) w.u8(kPrimitive);
      for (std::size_t k = 0; k < m; ++k) w.u8(kInt32);
      w.i32(kLibraryId);
    } else {
      w.u8(kClassWithId);
      w.i32(id);
      w.i32(kFirstElementId);
    }
    for (std::size_t k = 0; k < m; ++k) w.i32(values[i * m + k]);
  }
  w.u8(kMessageEnd);
  // out is a member of w, not a local variable, so without std::move it would be copied.
  return std::move(w.out);
}

}  // namespace sd::nrbf
