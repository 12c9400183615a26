// The witness's state file: one text line, "ballorum witness 1 SEQUENCE
// OFFSET HASH" (the hash in hex), written to a new file renamed over the old.

#include "store/history_witness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/file_error.h"
#include "store/history_event.h"
#include "store/history_file.h"

namespace store {

namespace {

constexpr std::string_view markHead = "ballorum witness 1 ";
// Apart from the hash, a mark needs at most 52 characters: 19 for the head, 10 and 20 for the
// largest sequence and offset, two spaces and the newline. That leaves 108 for the hash's hex
// digits.
constexpr std::size_t markMaxSize = 160;

bool absolute(const std::optional<std::string>& path) {
    return path && !path->empty() && (*path)[0] == '/';
}

// Two small digits a byte, the high half first: 0x4F gives "4f". State files are named with this
// text, so another form would no longer find the marks already kept.
std::string hexOf(std::span<const std::byte> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::byte b : bytes) {
        text += digits[std::to_integer<unsigned>(b) >> 4];
        text += digits[std::to_integer<unsigned>(b) & 15];
    }
    return text;
}

std::optional<HistoryHash> hashOfHex(std::string_view text) {
    HistoryHash hash{};
    if (text.size() != 2 * hash.size()) return std::nullopt;
    for (std::size_t i = 0; i < hash.size(); ++i) {
        unsigned value = 0;
        const char* from = text.data() + 2 * i;
        // from_chars stops at the first character that is no hex digit, so "4g" ends after one
        // character and the end test refuses it.
        const auto [end, error] = std::from_chars(from, from + 2, value, 16);
        if (error != std::errc{} || end != from + 2) return std::nullopt;
        hash[i] = static_cast<std::byte>(value);
    }
    return hash;
}

// The next space-ended decimal number of text, taken off it.
template <class Number> std::optional<Number> takeNumber(std::string_view& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number that runs to the end of text is refused, as its space is missing; that test also
    // keeps *end inside text. From "12 340 ab" the call answers 12 and leaves "340 ab"; on failure
    // text stays as it was.
    if (error != std::errc{} || end == text.data() || end == text.data() + text.size() ||
        *end != ' ')
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return value;
}

// Makes every missing directory of path, 0700.
bool makeDirectories(const std::string& path, platform::SysCalls& sys) {
    // Starting at 1 skips the root slash. "/home/u/x" is tried as "/home", "/home/u" and, when no
    // slash is left, whole; a directory already there is no failure.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (sys.mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

bool writeAll(int fd, std::string_view text, platform::SysCalls& sys) {
    while (!text.empty()) {
        const ssize_t done = sys.write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR) continue;
        // A write of nothing counts as a failure, or the loop might never end.
        if (done <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

} // namespace

std::optional<std::string> witnessDirectory(const platform::Environment& env) {
    const std::optional<std::string> state = env.get("XDG_STATE_HOME");
    if (absolute(state)) return *state + "/ballorum";
    const std::optional<std::string> home = env.get("HOME");
    if (absolute(home)) return *home + "/.local/state/ballorum";
    return std::nullopt;
}

std::optional<HistoryEnd> historyEndOf(const std::string& historyPath, const FileOptions& options) {
    HistoryFile file;
    if (!file.openReadOnly(historyPath, *options.sys)) return std::nullopt;
    try {
        const std::optional<HistoryEntry> first = file.recordAt(0);
        if (!first || first->event.kind != HistoryKind::start) return std::nullopt;
        const std::optional<StartBody> start = decodeStart(first->event.body);
        if (!start) return std::nullopt;
        // The first record stands as the last until the backward read finds a later one; its
        // callback overwrites the mark and answers false to stop there.
        HistoryEnd end{hexOf(start->id), {first->sequence, 0, first->hash}};
        // The last whole record; one being written does not decode yet.
        file.readBackwards(HistoryTail{file.size(), 0, {}}, [&](const HistoryEntry& entry) {
            end.last = WitnessMark{entry.sequence, entry.offset, entry.hash};
            return false;
        });
        return end;
    } catch (const platform::FileError&) {
        return std::nullopt;
    }
}

bool historyExtends(const std::string& historyPath, const WitnessMark& seen,
                    const FileOptions& options) {
    HistoryFile file;
    if (!file.openReadOnly(historyPath, *options.sys)) return false;
    try {
        const std::optional<HistoryEntry> entry = file.recordAt(seen.offset);
        return entry && entry->sequence == seen.sequence && entry->hash == seen.hash;
    } catch (const platform::FileError&) {
        return false;
    }
}

std::optional<WitnessMark> readWitnessMark(const std::string& path, const FileOptions& options) {
    const int fd = options.sys->open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return std::nullopt;
    // One byte more than a mark may have, so that a longer file shows itself by filling it and is
    // refused instead of being read cut off.
    std::array<char, markMaxSize + 1> buffer{};
    const ssize_t got = options.sys->pread(fd, buffer.data(), buffer.size(), 0);
    options.sys->close(fd);
    if (got <= 0 || static_cast<std::size_t>(got) > markMaxSize) return std::nullopt;
    std::string_view text(buffer.data(), static_cast<std::size_t>(got));
    if (!text.starts_with(markHead) || !text.ends_with('\n')) return std::nullopt;
    text.remove_prefix(markHead.size());
    // The head ends in a space, so a text that passed both tests is longer than the head and still
    // has its newline to take off.
    text.remove_suffix(1);
    WitnessMark mark;
    // Each takeNumber call moves text on, so these statements must keep the order of the fields;
    // what is left has to be exactly the hash.
    const std::optional<std::uint32_t> sequence = takeNumber<std::uint32_t>(text);
    const std::optional<std::uint64_t> offset = takeNumber<std::uint64_t>(text);
    const std::optional<HistoryHash> hash = hashOfHex(text);
    if (!sequence || !offset || !hash) return std::nullopt;
    return WitnessMark{*sequence, *offset, *hash};
}

bool writeWitnessMark(const std::string& path, const WitnessMark& mark,
                      const FileOptions& options) {
    platform::SysCalls& sys = *options.sys;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || !makeDirectories(path.substr(0, slash), sys))
        return false;
    // The new file lies in the same directory, as rename cannot cross file systems. mkstemp writes
    // the name it chose into temporary, which the rename and the unlink then use.
    std::string temporary = path + ".XXXXXX";
    const int fd = sys.mkstemp(temporary.data());
    if (fd < 0) return false;
    const std::string text = std::string(markHead) + std::to_string(mark.sequence) + ' ' +
                             std::to_string(mark.offset) + ' ' + hexOf(mark.hash) + '\n';
    // Flushed before the rename, so that a crash does not leave path naming a file whose text
    // never reached the disk. The close runs whether or not the write succeeded.
    const bool written = writeAll(fd, text, sys) && sys.fsync(fd) == 0;
    const bool closed = sys.close(fd) == 0;
    if (written && closed && sys.rename(temporary.c_str(), path.c_str()) == 0) return true;
    sys.unlink(temporary.c_str());
    return false;
}

bool witnessHistory(const std::string& historyPath, const platform::Environment& env,
                    const FileOptions& options) {
    const std::optional<std::string> directory = witnessDirectory(env);
    if (!directory) return false;
    const std::optional<HistoryEnd> end = historyEndOf(historyPath, options);
    if (!end) return false;
    const std::string statePath = *directory + "/" + end->id;
    // The old mark has to be read before the new one replaces it. No mark, as at the first sight
    // of a history, answers false. The end is written after a mismatch too, so once it is kept,
    // later calls compare with the new end and do not tell the same change again.
    const std::optional<WitnessMark> seen = readWitnessMark(statePath, options);
    const bool changed = seen && !historyExtends(historyPath, *seen, options);
    writeWitnessMark(statePath, end->last, options);
    return changed;
}

} // namespace store
