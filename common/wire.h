// Bounded access to bytes that come from outside or go there. Integers are little-endian unless a
// name says otherwise. Neither class leaves its buffer: each remembers the first access that would
// have, so a caller does all its reading or writing and checks ok() once.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vexa {

static_assert(std::endian::native == std::endian::little, "sample arrays are copied as they lie");

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

// An array of integers as it goes on the wire.
template <typename T, size_t Extent>
Bytes wire_bytes(std::span<T, Extent> values) {
  return {reinterpret_cast<const uint8_t*>(values.data()), values.size_bytes()};
}

// The array that an export was given; empty if the pointer or the count makes no sense.
template <typename T>
constexpr std::span<const T> caller_span(const T* values, int count) {
  return values && count > 0 ? std::span(values, static_cast<size_t>(count)) : std::span<const T>();
}

// A length in bytes, rounded up to whole 32-bit words.
constexpr size_t padded(size_t length) { return (length + 3) & ~size_t{3}; }

// A read past the end yields zeros, and so does every read after it.
class WireReader {
 public:
  constexpr explicit WireReader(Bytes bytes) : bytes_(bytes) {}

  constexpr uint8_t u8() { return static_cast<uint8_t>(integer(1)); }
  constexpr uint16_t u16() { return static_cast<uint16_t>(integer(2)); }
  constexpr uint32_t u32() { return integer(4); }
  constexpr int16_t i16() { return static_cast<int16_t>(u16()); }
  constexpr int32_t i32() { return static_cast<int32_t>(u32()); }
  constexpr uint16_t u16_big_endian() {
    const uint16_t value = u16();
    return static_cast<uint16_t>(value << 8 | value >> 8);
  }

  // The next `count` bytes, or none if there are fewer.
  constexpr Bytes bytes(size_t count) {
    ok_ = ok_ && count <= remaining();
    if (!ok_) return {};
    position_ += count;
    return bytes_.subspan(position_ - count, count);
  }
  constexpr Bytes rest() { return bytes(remaining()); }

  // Fills `values`, or leaves them alone if there are too few bytes.
  template <typename T, size_t Extent>
  void array(std::span<T, Extent> values) {
    const Bytes source = bytes(values.size_bytes());
    if (!source.empty()) std::memcpy(values.data(), source.data(), source.size());
  }

  constexpr WireReader& skip(size_t count) {
    bytes(count);
    return *this;
  }
  constexpr WireReader& seek(size_t position) {
    position_ = 0;
    return skip(position);
  }

  constexpr size_t position() const { return position_; }
  constexpr size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
  constexpr bool ok() const { return ok_; }

 private:
  constexpr uint32_t integer(size_t width) {
    const Bytes source = bytes(width);
    uint32_t value = 0;
    for (size_t i = 0; i < source.size(); ++i) value |= uint32_t{source[i]} << (8 * i);
    return value;
  }

  Bytes bytes_;
  size_t position_ = 0;
  bool ok_ = true;
};

// A write that does not fit is dropped whole, and so is every write after it.
class WireWriter {
 public:
  constexpr explicit WireWriter(MutableBytes buffer) : buffer_(buffer) {}

  constexpr WireWriter& u8(uint8_t value) { return integer(value, 1); }
  constexpr WireWriter& u16(uint16_t value) { return integer(value, 2); }
  constexpr WireWriter& u32(uint32_t value) { return integer(value, 4); }
  constexpr WireWriter& i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }
  constexpr WireWriter& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
  constexpr WireWriter& u16_big_endian(uint16_t value) {
    return u16(static_cast<uint16_t>(value << 8 | value >> 8));
  }

  constexpr WireWriter& bytes(Bytes source) {
    const MutableBytes target = reserve(source.size());
    if (ok_) std::copy(source.begin(), source.end(), target.begin());
    return *this;
  }
  template <typename T, size_t Extent>
  WireWriter& array(std::span<T, Extent> values) {
    return bytes(wire_bytes(values));
  }
  constexpr WireWriter& zeros(size_t count) {
    const MutableBytes target = reserve(count);
    std::fill(target.begin(), target.end(), uint8_t{0});
    return *this;
  }

  // The next `count` bytes, for the caller to fill, or none if there are fewer.
  constexpr MutableBytes reserve(size_t count) {
    ok_ = ok_ && count <= remaining();
    if (!ok_) return {};
    position_ += count;
    return buffer_.subspan(position_ - count, count);
  }
  constexpr WireWriter& seek(size_t position) {
    position_ = 0;
    reserve(position);
    return *this;
  }

  // The buffer up to the position.
  constexpr Bytes written() const { return buffer_.first(position_); }
  constexpr size_t position() const { return position_; }
  constexpr size_t remaining() const { return ok_ ? buffer_.size() - position_ : 0; }
  constexpr bool ok() const { return ok_; }

 private:
  constexpr WireWriter& integer(uint32_t value, size_t width) {
    const MutableBytes target = reserve(width);
    for (size_t i = 0; i < target.size(); ++i) target[i] = static_cast<uint8_t>(value >> (8 * i));
    return *this;
  }

  MutableBytes buffer_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace vexa
