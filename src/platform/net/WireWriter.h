#pragma once
// Little-endian writing of the protocol's field types. A message is a record whose
// static `Fields(self, visitor)` hands each field to the visitor in wire order; the
// writer and the reader are two such visitors, so the two sides cannot drift apart.
//
// Layout: integers and floats fixed-width little-endian; lengths and counts as LEB128
// (at most 5 bytes); a value is a tag byte then its payload; a string is its length
// then UTF-8 bytes; a table is a count then (key, value) pairs in key order.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Utf8.h"
#include "platform/engine/Value.h"

namespace hollow::net {

/// Lists may nest this deep (a list directly in a value is depth 1).
inline constexpr int kMaxValueDepth = 8;
/// No single string or count on the wire is larger than this.
inline constexpr uint32_t kMaxWireCount = 1u << 24;

enum class ValueTag : uint8_t { None = 0, Bool, Int, Float, String, Vec3, Quat, List };

/// A record type: has `static void Fields(S& self, F& visitor)` and is marked `kRecord`.
template <class T>
concept WireRecord = requires {
  T::kRecord;
};

class WireWriter {
 public:
  /// Appends to `out`, which must outlive the writer.
  explicit WireWriter(std::vector<uint8_t>& out) : out_(out) {}

  /// False once something could not be written; `error()` then names the first problem.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void operator()(uint8_t v) { out_.push_back(v); }
  void operator()(bool v) { out_.push_back(v ? 1 : 0); }
  void operator()(int32_t v) { (*this)(static_cast<uint32_t>(v)); }
  void operator()(uint32_t v);
  void operator()(uint64_t v);
  void operator()(float v);
  void operator()(const std::string& v);
  void operator()(const Vec3& v);
  void operator()(const Quat& v);
  /// Refuses object and component references: they name objects of one process.
  void operator()(const Value& v) { WriteValue(v, 0); }
  void operator()(const ValueList& v) { WriteList(v, 0); }
  void operator()(const PropertyTable& v);
  void operator()(const std::vector<int32_t>& v);
  void operator()(const std::vector<std::string>& v);

  template <class E>
  requires std::is_enum_v<E>
  void operator()(E e) { (*this)(static_cast<uint8_t>(e)); }
  template <WireRecord T>
  void operator()(const T& record) {
    T::Fields(record, *this);
  }
  template <WireRecord T>
  void operator()(const std::vector<T>& records) {
    if (!Count(records.size(), "record list")) return;
    for (const auto& r : records) (*this)(r);
  }

  /// Unsigned LEB128.
  void VarU32(uint32_t v);
  void Fail(std::string why);

 private:
  bool Count(size_t n, const char* what);
  void WriteValue(const Value& v, int depth);
  void WriteList(const ValueList& v, int depth);

  std::vector<uint8_t>& out_;
  std::string error_;
};

}  // namespace hollow::net
