#pragma once
// The stream registry and the stream form of views: only what a program
// needs to register its classes and write and read them back.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tv/types.h"

class opstream {
  public:
    void writeByte(uchar v);
    void writeWord(ushort v);
    void writeLong(std::int32_t v);
    void writeString(const std::string* s); // nullptr writes the "none" string
    void writeBytes(const void* data, std::size_t n);
    const std::string& data() const { return buf_; }

  private:
    std::string buf_;
};

class ipstream {
  public:
    explicit ipstream(std::string data) : buf_(std::move(data)) {}
    uchar readByte();
    ushort readWord();
    std::int32_t readLong();
    // False for the "none" string.
    bool readString(std::string& out);
    void readBytes(void* data, std::size_t n);
    bool good() const { return good_; }

  private:
    std::string buf_;
    std::size_t pos_ = 0;
    bool good_ = true;
};

class TView;

// Names of streamable classes and how to build an empty object of each.
class TStreamableTypes {
  public:
    using Builder = std::function<TView*()>;
    void registerType(const std::string& name, Builder build);
    bool isRegistered(const std::string& name) const;
    TView* build(const std::string& name) const; // nullptr when unknown

  private:
    std::map<std::string, Builder> types_;
};
