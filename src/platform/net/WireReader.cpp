/*
 * Decodes fields by moving one cursor, pos_, through a borrowed byte span. Fixed-width reads go
 * through Need and anything with a length or count through Count, so the cursor never passes the
 * end and sizes are known to fit before memory is reserved. Strings, vectors and tables are built
 * from these, while values and lists call each other recursively with a depth. A failure sets
 * error_ and detail_, which shuts Need and with it every later read. Targets may then be half
 * filled, so results count only while ok() holds.
 */
#include "platform/net/WireReader.h"

#include <cstring>

namespace hollow::net {

const char* DecodeErrorName(DecodeError error) {
  switch (error) {
    case DecodeError::None:
      return "none";
    case DecodeError::VersionMismatch:
      return "protocol version mismatch";
    case DecodeError::Truncated:
      return "truncated";
    case DecodeError::BadTag:
      return "bad tag";
    case DecodeError::BadCount:
      return "bad count";
    case DecodeError::TooDeep:
      return "nested too deep";
    case DecodeError::BadString:
      return "bad string";
    case DecodeError::DuplicateKey:
      return "duplicate key";
    case DecodeError::TrailingBytes:
      return "trailing bytes";
  }
  // Reached only by a number outside the enumeration, since each named error returns above.
  return "?";
}

void WireReader::Fail(DecodeError error, std::string why, size_t at) {
  // The first error is kept, because later ones are only its consequences and would hide the real
  // cause and offset.
  if (!ok()) return;
  error_ = error;
  detail_ = std::move(why) + " at byte " + std::to_string(at);
}

bool WireReader::Need(size_t n, const char* what) {
  // Also false after an earlier failure, even if bytes remain; this is what makes a failure stick.
  if (!ok()) return false;
  if (remaining() < n) {
    Fail(DecodeError::Truncated,
         std::string(what) + " needs " + std::to_string(n) + " bytes, " +
             std::to_string(remaining()) + " left",
         pos_);
    return false;
  }
  return true;
}

void WireReader::operator()(uint8_t& v) {
  if (!Need(1, "byte")) return;
  v = bytes_[pos_++];
}

void WireReader::operator()(bool& v) {
  if (!Need(1, "bool")) return;
  // Looks before advancing, so a bad byte leaves the cursor on it.
  uint8_t b = bytes_[pos_];
  if (b > 1) {
    Fail(DecodeError::BadTag, "bool holds " + std::to_string(b), pos_);
    return;
  }
  ++pos_;
  v = b == 1;
}

void WireReader::operator()(uint32_t& v) {
  if (!Need(4, "int")) return;
  v = 0;
  // Least significant byte first, whatever the machine's order: 2C 01 00 00 gives 0x2C + (1 << 8)
  // = 300.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
  pos_ += 4;
}

void WireReader::operator()(int32_t& v) {
  uint32_t u = 0;
  (*this)(u);
  if (ok()) v = static_cast<int32_t>(u);
}

void WireReader::operator()(uint64_t& v) {
  if (!Need(8, "long")) return;
  v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
  pos_ += 8;
}

void WireReader::operator()(float& v) {
  uint32_t bits = 0;
  (*this)(bits);
  // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not
  // 1065353216.
  if (ok()) std::memcpy(&v, &bits, sizeof v);
}

void WireReader::operator()(std::string& v) {
  std::string_view text;
  (*this)(text);
  if (ok()) v.assign(text);
}

void WireReader::operator()(std::string_view& v) {
  uint32_t n = 0;
  size_t at = pos_;
  if (!Count(n, 1, "string length")) return;
  // Count has made sure that n bytes remain, so the view stays inside the span.
  std::string_view text(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
  if (!IsValidUtf8(text)) {
    Fail(DecodeError::BadString, "string is not valid UTF-8", at);
    return;
  }
  v = text;
  pos_ += n;
}

void WireReader::operator()(ListBytes& v) {
  // Taken before the count, so the resulting span is a complete list that another reader can
  // decode as a ValueList.
  size_t at = pos_;
  SkipList(0);
  if (ok()) v.bytes = bytes_.subspan(at, pos_ - at);
}

void WireReader::operator()(Vec3& v) {
  (*this)(v.x);
  (*this)(v.y);
  (*this)(v.z);
}

void WireReader::operator()(Quat& v) {
  (*this)(v.w);
  (*this)(v.x);
  (*this)(v.y);
  (*this)(v.z);
}

void WireReader::operator()(PropertyTable& v) {
  uint32_t n = 0;
  // A key takes at least its length byte and a value at least its tag.
  if (!Count(n, 2, "table size")) return;
  v.clear();
  for (uint32_t i = 0; i < n && ok(); ++i) {
    std::string key;
    size_t at = pos_;
    (*this)(key);
    Value value;
    ReadValue(value, 0);
    // Tested before the insert, so a half-read pair never enters the table.
    if (!ok()) return;
    if (!v.emplace(std::move(key), std::move(value)).second)
      Fail(DecodeError::DuplicateKey, "table repeats a key", at);
  }
}

void WireReader::operator()(std::vector<int32_t>& v) {
  uint32_t n = 0;
  // Four bytes per element are known to be there, so the input bounds the resize and the reads
  // below cannot run short.
  if (!Count(n, 4, "int list")) return;
  v.resize(n);
  for (auto& i : v) (*this)(i);
}

void WireReader::operator()(std::vector<std::string>& v) {
  uint32_t n = 0;
  if (!Count(n, 1, "string list")) return;
  v.clear();
  v.reserve(n);
  for (uint32_t i = 0; i < n && ok(); ++i) (*this)(v.emplace_back());
}

bool WireReader::VarU32(uint32_t& v) {
  size_t at = pos_;
  v = 0;
  for (int i = 0; i < 5; ++i) {
    if (!Need(1, "count")) return false;
    uint8_t b = bytes_[pos_++];
    // Four bytes have given 28 bits, so the fifth may add only 4. Above 0x0F it would overflow or
    // announce a sixth byte.
    if (i == 4 && b > 0x0F) {
      Fail(DecodeError::BadCount, "count does not fit 32 bits", at);
      return false;
    }
    // Seven bits per byte, lowest group first: AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
    v |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) return true;
  }
  Fail(DecodeError::BadCount, "count longer than 5 bytes", at);
  return false;
}

bool WireReader::Count(uint32_t& n, size_t minBytesEach, const char* what) {
  size_t at = pos_;
  if (!VarU32(n)) return false;
  // A table size of 3 with 5 bytes left needs at least 3 * 2 = 6, so it is refused before any
  // entry is read.
  if (n > kMaxWireCount || static_cast<uint64_t>(n) * minBytesEach > remaining()) {
    Fail(DecodeError::BadCount,
         std::string(what) + " " + std::to_string(n) + " does not fit the " +
             std::to_string(remaining()) + " bytes left",
         at);
    return false;
  }
  return true;
}

// depth is that of the enclosing list, 0 at the top; only a nested list adds one. When a payload
// fails, v is still assigned, so the caller must test ok() before using it.
void WireReader::ReadValue(Value& v, int depth) {
  uint8_t tag = 0;
  size_t at = pos_;
  (*this)(tag);
  if (!ok()) return;
  switch (static_cast<ValueTag>(tag)) {
    case ValueTag::None:
      v = Value();
      return;
    case ValueTag::Bool: {
      bool b = false;
      (*this)(b);
      v = Value(b);
      return;
    }
    case ValueTag::Int: {
      int32_t i = 0;
      (*this)(i);
      v = Value(i);
      return;
    }
    case ValueTag::Float: {
      float f = 0;
      (*this)(f);
      v = Value(f);
      return;
    }
    case ValueTag::String: {
      std::string s;
      (*this)(s);
      v = Value(std::move(s));
      return;
    }
    case ValueTag::Vec3: {
      Vec3 p{};
      (*this)(p);
      v = Value(p);
      return;
    }
    case ValueTag::Quat: {
      Quat q{};
      (*this)(q);
      v = Value(q);
      return;
    }
    case ValueTag::List: {
      ValueList list;
      ReadList(list, depth + 1);
      v = Value(std::move(list));
      return;
    }
  }
  // Known tags have all returned, so only an unlisted one gets here; at points to the tag itself.
  Fail(DecodeError::BadTag, "unknown value tag " + std::to_string(tag), at);
}

void WireReader::ReadList(ValueList& v, int depth) {
  // Bounds the recursion: depth 8 passes, 9 fails before its count is read.
  if (depth > kMaxValueDepth) {
    Fail(DecodeError::TooDeep, "lists nested deeper than " + std::to_string(kMaxValueDepth), pos_);
    return;
  }
  uint32_t n = 0;
  if (!Count(n, 1, "list size")) return;
  v.clear();
  v.reserve(n);
  for (uint32_t i = 0; i < n && ok(); ++i) ReadValue(v.emplace_back(), depth);
}

// Must change together with ReadValue: if they disagreed, a ListBytes accepted here could fail
// when it is decoded later.
void WireReader::SkipValue(int depth) {
  uint8_t tag = 0;
  size_t at = pos_;
  (*this)(tag);
  if (!ok()) return;
  switch (static_cast<ValueTag>(tag)) {
    case ValueTag::None:
      return;
    case ValueTag::Bool: {
      bool b = false;
      (*this)(b);
      return;
    }
    case ValueTag::Int:
    // Both are four bytes and accept any bit pattern, so one raw read checks either.
    case ValueTag::Float: {
      uint32_t bits = 0;
      (*this)(bits);
      return;
    }
    case ValueTag::String: {
      // A view still gets the length and UTF-8 checks, without allocating a copy.
      std::string_view s;
      (*this)(s);
      return;
    }
    case ValueTag::Vec3: {
      Vec3 p{};
      (*this)(p);
      return;
    }
    case ValueTag::Quat: {
      Quat q{};
      (*this)(q);
      return;
    }
    case ValueTag::List:
      SkipList(depth + 1);
      return;
  }
  Fail(DecodeError::BadTag, "unknown value tag " + std::to_string(tag), at);
}

void WireReader::SkipList(int depth) {
  if (depth > kMaxValueDepth) {
    Fail(DecodeError::TooDeep, "lists nested deeper than " + std::to_string(kMaxValueDepth), pos_);
    return;
  }
  uint32_t n = 0;
  if (!Count(n, 1, "list size")) return;
  for (uint32_t i = 0; i < n && ok(); ++i) SkipValue(depth);
}

}  // namespace hollow::net
