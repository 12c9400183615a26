#include "tv/streams.h"

#include <cstring>

// Stream layout: words and longs little-endian. A string is a length byte
// and its bytes; 0xFE introduces a 32-bit length for strings of 254 bytes
// and more; 0xFF stands for "none".

namespace {

constexpr uchar kLongString = 0xFE;
constexpr uchar kNoString = 0xFF;

} // namespace

void opstream::writeByte(uchar v) {
    buf_ += static_cast<char>(v);
}

void opstream::writeWord(ushort v) {
    writeByte(static_cast<uchar>(v & 0xFF));
    writeByte(static_cast<uchar>(v >> 8));
}

void opstream::writeLong(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    writeWord(static_cast<ushort>(u & 0xFFFF));
    writeWord(static_cast<ushort>(u >> 16));
}

void opstream::writeString(const std::string* s) {
    if (s == nullptr) {
        writeByte(kNoString);
        return;
    }
    if (s->size() < kLongString) {
        writeByte(static_cast<uchar>(s->size()));
    } else {
        writeByte(kLongString);
        writeLong(static_cast<std::int32_t>(s->size()));
    }
    buf_ += *s;
}

void opstream::writeBytes(const void* data, std::size_t n) {
    buf_.append(static_cast<const char*>(data), n);
}

uchar ipstream::readByte() {
    uchar v = 0;
    readBytes(&v, 1);
    return v;
}

ushort ipstream::readWord() {
    const ushort lo = readByte();
    const ushort hi = readByte();
    return static_cast<ushort>(lo | (hi << 8));
}

std::int32_t ipstream::readLong() {
    const std::uint32_t lo = readWord();
    const std::uint32_t hi = readWord();
    return static_cast<std::int32_t>(lo | (hi << 16));
}

bool ipstream::readString(std::string& out) {
    out.clear();
    const uchar first = readByte();
    if (!good_ || first == kNoString) return false;
    std::size_t n = first;
    if (first == kLongString) {
        const std::int32_t len = readLong();
        // A length beyond the data is damage, not a reason to allocate.
        if (len < 0 || static_cast<std::size_t>(len) > buf_.size() - pos_) {
            good_ = false;
            return false;
        }
        n = static_cast<std::size_t>(len);
    }
    if (n > buf_.size() - pos_) {
        good_ = false;
        pos_ = buf_.size();
        return false;
    }
    out.assign(buf_, pos_, n);
    pos_ += n;
    return good_;
}

void ipstream::readBytes(void* data, std::size_t n) {
    if (n > buf_.size() - pos_) {
        // Past the end: zeros, and the stream is no longer good.
        std::memset(data, 0, n);
        good_ = false;
        pos_ = buf_.size();
        return;
    }
    std::memcpy(data, buf_.data() + pos_, n);
    pos_ += n;
}

void TStreamableTypes::registerType(const std::string& name, Builder build) {
    types_[name] = std::move(build);
}

bool TStreamableTypes::isRegistered(const std::string& name) const {
    return types_.count(name) != 0;
}

TView* TStreamableTypes::build(const std::string& name) const {
    const auto it = types_.find(name);
    return it == types_.end() || !it->second ? nullptr : it->second();
}
