#pragma once
// The serialization stream of one view: its owner writes values in order, the
// others read them back in the same order.

#include <cmath>
#include <cstddef>

#include "platform/engine/Value.h"

namespace hollow::net {

class NetStream {
 public:
  /// A stream to write into.
  NetStream() : writing_(true) {}
  /// A stream reading `values`.
  explicit NetStream(const ValueList& values) : writing_(false), values_(values) {}

  bool isWriting() const { return writing_; }
  bool isReading() const { return !writing_; }
  template <class T>
  void SendNext(T&& v) {
    values_.emplace_back(std::forward<T>(v));
  }
  /// The next value; none once the stream is used up (a short or foreign stream), and
  /// none for a number that is not finite: a position of NaN would stick to whatever
  /// reads it.
  Value ReceiveNext() {
    if (next_ >= values_.size()) return Value();
    const Value& v = values_[next_++];
    return Finite(v) ? v : Value();
  }
  /// Typed read: false (and `out` unchanged) when the next value is missing or of another kind.
  template <class T>
  bool ReceiveNext(T& out);
  const ValueList& values() const { return values_; }

  /// False when `v` holds a float, vector or rotation part that is NaN or infinite.
  static bool Finite(const Value& v) {
    if (auto f = v.asFloat()) return std::isfinite(*f);
    if (auto p = v.asVec3())
      return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z);
    if (auto q = v.asQuat())
      return std::isfinite(q->w) && std::isfinite(q->x) && std::isfinite(q->y) &&
             std::isfinite(q->z);
    if (auto list = v.asList()) {
      for (const auto& item : *list)
        if (!Finite(item)) return false;
    }
    return true;
  }

 private:
  bool writing_;
  ValueList values_;
  size_t next_ = 0;
};

/// A component that a NetView observes and serializes at the serialization rate.
class NetObserved {
 public:
  virtual ~NetObserved() = default;
  virtual void OnSerializeView(NetStream& stream) = 0;
};

template <>
inline bool NetStream::ReceiveNext<Vec3>(Vec3& out) {
  Value v = ReceiveNext();
  if (auto p = v.asVec3()) return out = *p, true;
  return false;
}
template <>
inline bool NetStream::ReceiveNext<Quat>(Quat& out) {
  Value v = ReceiveNext();
  if (auto p = v.asQuat()) return out = *p, true;
  return false;
}
template <>
inline bool NetStream::ReceiveNext<float>(float& out) {
  return ReceiveNext().toFloat(out);
}
template <>
inline bool NetStream::ReceiveNext<bool>(bool& out) {
  Value v = ReceiveNext();
  if (auto p = v.asBool()) return out = *p, true;
  return false;
}
template <>
inline bool NetStream::ReceiveNext<int32_t>(int32_t& out) {
  Value v = ReceiveNext();
  if (auto p = v.asInt()) return out = *p, true;
  return false;
}

}  // namespace hollow::net
