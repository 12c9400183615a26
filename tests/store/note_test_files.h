#pragma once
// Note files for tests, written and read byte by byte in a temporary
// directory, so that the layout is checked independently of NoteRecord.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace note_test {

class TempDir : public test_support::ScratchDir {
  public:
    std::filesystem::path path() const { return ScratchDir::path(); }
    std::string prefix() const { return ScratchDir::path() + "/"; } // as "TALVOX" gives it
    std::string notePath() const { return prefix() + "bl_note.dat"; }
};

// The 19 bytes of a note: the due hour in 14 bytes (NUL-padded), the account
// low byte first, the code, CR, LF.
inline std::string noteBytes(std::string_view dueHour, std::uint16_t account, char code) {
    std::string bytes(14, '\0');
    bytes.replace(0, std::min<std::size_t>(dueHour.size(), 13), dueHour.substr(0, 13));
    bytes += static_cast<char>(account & 0xFF);
    bytes += static_cast<char>(account >> 8);
    bytes += code;
    bytes += "\r\n";
    return bytes;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

inline std::string readFile(const std::string& path) {
    return test_support::readText(path);
}

// The local date-hour "YYYY/MM/DD-HH", hours from now, as blalarm computes it.
inline std::string dateHourFromNow(int hours) {
    const std::time_t t = std::time(nullptr) + hours * 3600;
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d-%H", &local);
    return text;
}

inline constexpr std::string_view longAgo = "2000/01/01-00";
inline constexpr std::string_view farAhead = "2999/12/31-23";

} // namespace note_test
