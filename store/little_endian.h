#pragma once
// Byte-sized little-endian field types for on-disk records. A record built of
// these has alignment 1 and no padding, so its size and offsets are exactly
// those of the file layout on every host, without #pragma pack.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace store {

class le16 {
  public:
    constexpr le16() = default;
    constexpr le16(std::uint16_t v) { set(v); }
    constexpr operator std::uint16_t() const { return get(); }
    constexpr std::uint16_t get() const { return static_cast<std::uint16_t>(b_[0] | (b_[1] << 8)); }
    constexpr void set(std::uint16_t v) {
        b_[0] = static_cast<std::uint8_t>(v & 0xFF);
        b_[1] = static_cast<std::uint8_t>(v >> 8);
    }
    constexpr le16& operator=(std::uint16_t v) {
        set(v);
        return *this;
    }

  private:
    std::uint8_t b_[2] = {0, 0};
};

// Signed 16-bit little-endian, two's complement.
class sle16 {
  public:
    constexpr sle16() = default;
    constexpr sle16(std::int16_t v) { raw_ = static_cast<std::uint16_t>(v); }
    constexpr operator std::int16_t() const { return get(); }
    constexpr std::int16_t get() const { return static_cast<std::int16_t>(raw_.get()); }
    constexpr sle16& operator=(std::int16_t v) {
        raw_ = static_cast<std::uint16_t>(v);
        return *this;
    }

  private:
    le16 raw_;
};

static_assert(sizeof(le16) == 2 && alignof(le16) == 1);
static_assert(sizeof(sle16) == 2 && alignof(sle16) == 1);
static_assert(std::is_trivially_copyable_v<le16> && std::is_trivially_copyable_v<sle16>);

} // namespace store
