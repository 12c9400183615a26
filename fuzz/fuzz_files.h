#pragma once
// What every fuzz target shares: a scratch data directory of its own
// process, into which each input is written as one data file before the
// code under test opens it. Anything the store reports (a busy lock, a
// damaged record) is an answer; only a crash, a hang or a sanitizer report
// is a finding.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// Made at the first input, removed when the process ends.
class ScratchDir {
  public:
    ScratchDir() {
        char name[] = "/tmp/ballorum-fuzz-XXXXXX";
        if (::mkdtemp(name) != nullptr) made_ = name;
        path_ = (made_.empty() ? std::string("/tmp") : made_) + "/";
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!made_.empty()) std::filesystem::remove_all(made_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string made_, path_;
};

inline const std::string& dataDir() {
    static const ScratchDir dir;
    return dir.path();
}

inline std::string path(const char* name) {
    return dataDir() + name;
}

inline void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void removeFile(const char* name) {
    std::remove(path(name).c_str());
}

} // namespace fuzz
