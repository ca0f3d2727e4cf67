/*
 * Appends fields to the caller's byte vector, breaking composite types down into fixed-width
 * numbers, counts and raw string bytes. Count guards each length before it goes out, and
 * WriteValue and WriteList call each other for nested lists. A failure only records its text:
 * bytes already appended stay and later fields may still be written, so the output is usable only
 * if ok() holds at the end.
 */
#include "platform/net/WireWriter.h"

#include <cstring>

namespace hollow::net {

void WireWriter::operator()(uint32_t v) {
  // The cast keeps the low byte of each shift: 300 goes out as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void WireWriter::operator()(uint64_t v) {
  for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void WireWriter::operator()(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  (*this)(bits);
}

void WireWriter::operator()(const std::string& v) {
  // Tested before the length is written, so a refused string adds no bytes of its own.
  if (!IsValidUtf8(v)) {
    Fail("string is not valid UTF-8");
    return;
  }
  if (!Count(v.size(), "string length")) return;
  out_.insert(out_.end(), v.begin(), v.end());
}

void WireWriter::operator()(const Vec3& v) {
  (*this)(v.x);
  (*this)(v.y);
  (*this)(v.z);
}

// w goes first, as WireReader expects; reordering one side alone would mix up the components
// without any error.
void WireWriter::operator()(const Quat& v) {
  (*this)(v.w);
  (*this)(v.x);
  (*this)(v.y);
  (*this)(v.z);
}

void WireWriter::operator()(const PropertyTable& v) {
  if (!Count(v.size(), "table size")) return;
  for (const auto& [key, value] : v) {
    (*this)(key);
    WriteValue(value, 0);
  }
}

void WireWriter::operator()(const std::vector<int32_t>& v) {
  if (!Count(v.size(), "int list")) return;
  for (int32_t i : v) (*this)(i);
}

void WireWriter::operator()(const std::vector<std::string>& v) {
  if (!Count(v.size(), "string list")) return;
  for (const auto& s : v) (*this)(s);
}

void WireWriter::VarU32(uint32_t v) {
  while (v >= 0x80) {
    // A set high bit means more bytes follow: 300 gives AC, then 300 >> 7 = 2 ends it with 02.
    // Zero still takes one byte.
    out_.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out_.push_back(static_cast<uint8_t>(v));
}

void WireWriter::Fail(std::string why) {
  // An empty error_ is what ok() tests, so a reason must never be empty.
  if (error_.empty()) error_ = std::move(why);
}

bool WireWriter::Count(size_t n, const char* what) {
  // Compared at full size_t width, so the narrowing below cannot turn a huge size into a small
  // one.
  if (n > kMaxWireCount) {
    Fail(std::string(what) + " " + std::to_string(n) + " exceeds " + std::to_string(kMaxWireCount));
    return false;
  }
  VarU32(static_cast<uint32_t>(n));
  return true;
}

void WireWriter::WriteValue(const Value& v, int depth) {
  switch (v.kind()) {
    case Value::Kind::None:
      (*this)(ValueTag::None);
      break;
    case Value::Kind::Bool:
      (*this)(ValueTag::Bool);
      (*this)(*v.asBool());
      break;
    case Value::Kind::Int:
      (*this)(ValueTag::Int);
      (*this)(*v.asInt());
      break;
    case Value::Kind::Float:
      (*this)(ValueTag::Float);
      (*this)(*v.asFloat());
      break;
    case Value::Kind::String:
      (*this)(ValueTag::String);
      (*this)(*v.asString());
      break;
    case Value::Kind::Vec3:
      (*this)(ValueTag::Vec3);
      (*this)(*v.asVec3());
      break;
    case Value::Kind::Quat:
      (*this)(ValueTag::Quat);
      (*this)(*v.asQuat());
      break;
    case Value::Kind::List:
      (*this)(ValueTag::List);
      // Counts depth as the reader does, so a list accepted here is not too deep there.
      WriteList(*v.asList(), depth + 1);
      break;
    case Value::Kind::Object:
    case Value::Kind::Component:
      Fail(std::string("a ") + KindName(v.kind()) +
           " reference cannot be sent over the network; send a view id instead");
      break;
  }
}

void WireWriter::WriteList(const ValueList& v, int depth) {
  if (depth > kMaxValueDepth) {
    Fail("lists nested deeper than " + std::to_string(kMaxValueDepth));
    return;
  }
  if (!Count(v.size(), "list size")) return;
  for (const auto& e : v) {
    WriteValue(e, depth);
    // Stops at the first failure, which ends the loops of the enclosing lists as well.
    if (!ok()) return;
  }
}

}  // namespace hollow::net
