#pragma once
// Reading of the protocol's field types from bytes that came off the network.
// Every length, count and tag is checked against the bytes that are there before
// anything is read or allocated; the first failure stops the reader and every later
// read fails too, so a record decoder can read all its fields and test `ok()` once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Value.h"
#include "platform/net/WireWriter.h"

namespace hollow::net {

/// The bytes of one encoded value list, checked where they lie: read it as a field to
/// check a list exactly as decoding it would, without building its values.
struct ListBytes {
  std::span<const uint8_t> bytes;
};

enum class DecodeError : uint8_t {
  None,
  VersionMismatch,  ///< the frame's protocol version is not ours
  Truncated,        ///< a field runs past the end of the bytes
  BadTag,           ///< unknown message kind, value tag, enum value, or a bool not 0/1
  BadCount,         ///< a length or count larger than the bytes left, or a malformed varint
  TooDeep,          ///< lists nested past kMaxValueDepth
  BadString,        ///< a string that is not UTF-8
  DuplicateKey,     ///< a table names one key twice
  TrailingBytes,    ///< bytes left over after the message
};

const char* DecodeErrorName(DecodeError error);

/// Enumerations read from the wire must say which values are valid: an overload of
/// `bool IsValidEnum(E)` is found by argument-dependent lookup.
template <class E>
concept WireEnum = std::is_enum_v<E> && requires(E e) {
  { IsValidEnum(e) } -> std::same_as<bool>;
};

class WireReader {
 public:
  /// Reads from `bytes`, which must outlive the reader.
  explicit WireReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return error_ == DecodeError::None; }
  DecodeError error() const { return error_; }
  /// What failed and at which byte offset, for logs.
  const std::string& detail() const { return detail_; }
  size_t offset() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }

  void operator()(uint8_t& v);
  void operator()(bool& v);
  void operator()(int32_t& v);
  void operator()(uint32_t& v);
  void operator()(uint64_t& v);
  void operator()(float& v);
  void operator()(std::string& v);
  /// A checked string that views the reader's bytes.
  void operator()(std::string_view& v);
  void operator()(Vec3& v);
  void operator()(Quat& v);
  void operator()(Value& v) { ReadValue(v, 0); }
  void operator()(ValueList& v) { ReadList(v, 0); }
  void operator()(ListBytes& v);
  void operator()(PropertyTable& v);
  void operator()(std::vector<int32_t>& v);
  void operator()(std::vector<std::string>& v);

  template <WireEnum E>
  void operator()(E& e) {
    uint8_t raw = 0;
    size_t at = pos_;
    (*this)(raw);
    if (!ok()) return;
    if (!IsValidEnum(static_cast<E>(raw))) {
      Fail(DecodeError::BadTag, "unknown enumeration value " + std::to_string(raw), at);
      return;
    }
    e = static_cast<E>(raw);
  }
  template <WireRecord T>
  void operator()(T& record) {
    T::Fields(record, *this);
  }
  template <WireRecord T>
  void operator()(std::vector<T>& records) {
    uint32_t n = 0;
    // Every record takes at least one byte, so a count beyond the bytes left is a lie.
    if (!Count(n, 1, "record list")) return;
    records.clear();
    records.reserve(n);
    for (uint32_t i = 0; i < n && ok(); ++i) {
      records.emplace_back();
      (*this)(records.back());
    }
  }

  /// Unsigned LEB128 of at most 5 bytes.
  bool VarU32(uint32_t& v);
  void Fail(DecodeError error, std::string why, size_t at);

 private:
  bool Need(size_t n, const char* what);
  /// Reads a count and checks that `n * minBytesEach` bytes are still there.
  bool Count(uint32_t& n, size_t minBytesEach, const char* what);
  void ReadValue(Value& v, int depth);
  void ReadList(ValueList& v, int depth);
  /// As ReadValue and ReadList, the same checks in the same order, keeping nothing.
  void SkipValue(int depth);
  void SkipList(int depth);

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  DecodeError error_ = DecodeError::None;
  std::string detail_;
};

}  // namespace hollow::net
