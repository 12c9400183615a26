#pragma once
// A data file shared by every workstation: opened with no sharing restriction,
// binary, unbuffered, positioned I/O, so every read sees what others wrote.
// Owns its descriptor; move-only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "platform/sys_calls.h"

namespace platform {

enum class OpenMode {
    existing,        // open an existing file for reading and writing; fail if missing
    createIfMissing, // open for reading and writing, creating an empty file if missing
    readOnly,        // open an existing file for reading only
    appendOnly,      // open for writing at the end, creating it if missing
};

class SharedFile {
  public:
    SharedFile() = default;
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    ~SharedFile();

    // A mode that creates flushes the directory after creating the file, so
    // that its name survives a power loss; a flush that fails fails the open.
    // Throws FileError when the file cannot be opened.
    static SharedFile open(const std::string& path, OpenMode mode,
                           SysCalls& sys = SysCalls::real());
    // The same, but answers an empty (not open) SharedFile instead of throwing;
    // errno tells why.
    static SharedFile tryOpen(const std::string& path, OpenMode mode,
                              SysCalls& sys = SysCalls::real()) noexcept;

    bool isOpen() const noexcept { return fd_ >= 0; }
    // True when the file is on a network file system (from the mount table):
    // its reads then bypass cached pages.
    bool onNetwork() const noexcept { return onNetwork_; }
    explicit operator bool() const noexcept { return isOpen(); }
    // The file system's type (statfs f_type), asked once per handle: a lock
    // wait needs it every time. 0 when it cannot be had.
    unsigned long fileSystemType() const noexcept;
    int fd() const noexcept { return fd_; }
    const std::string& path() const noexcept { return path_; }
    SysCalls& sys() const noexcept { return *sys_; }

    // Reads up to buffer.size() bytes at offset; retries EINTR and short reads
    // until the buffer is full or the end of the file. Answers the bytes read.
    // On a network file system the range's cached pages are dropped first,
    // so a read after a lock sees what another machine flushed before its
    // unlock, not what this one cached earlier. Throws FileError on an I/O
    // error.
    std::size_t readAt(std::uint64_t offset, std::span<std::byte> buffer) const;
    // Writes all of data at offset (retrying EINTR and short writes).
    // Throws FileError when not all could be written (ENOSPC, EIO, ...).
    // Not for appendOnly files: O_APPEND sends every write to the end.
    void writeAt(std::uint64_t offset, std::span<const std::byte> data);
    // Appends all of data at the current end: in one O_APPEND write for
    // appendOnly files; at size() for the other modes (take a lock first).
    void append(std::span<const std::byte> data);
    // fdatasync: what was written survives a crash. Throws FileError.
    void flush();
    // The current length of the file. Throws FileError.
    std::uint64_t size() const;
    // Cuts the file to length bytes (or extends it with zeros). Throws FileError.
    void truncate(std::uint64_t length);
    // True when this handle and the file that path names now are one file
    // (same device and inode); false when the name was replaced or removed.
    // The name is opened again to learn that, since a network client may
    // answer a stat of the name from its cache.
    bool isSameFileAs(const std::string& path) const;
    // Closes now (the destructor does it otherwise). Closing releases the
    // locks this handle holds; release its RangeLocks first. Where the system
    // has only per-process locks, the descriptor itself stays open until no
    // other handle of the process holds a lock on the file, since closing it
    // would drop theirs too.
    void close() noexcept;

  private:
    SharedFile(int fd, std::string path, SysCalls* sys, OpenMode mode)
        : fd_(fd), path_(std::move(path)), sys_(sys), mode_(mode) {}
    int fd_ = -1;
    std::string path_;
    SysCalls* sys_ = &SysCalls::real();
    OpenMode mode_ = OpenMode::existing;
    bool onNetwork_ = false; // on a network file system: no cached reads
    // fileSystemType's answer, once asked; notAsked before.
    static constexpr unsigned long notAsked = ~0UL;
    mutable std::atomic<unsigned long> fileSystemType_{notAsked};
};

// Convenience for byte spans over trivially copyable records.
template <class T> std::span<std::byte> bytesOf(T& record) {
    return std::as_writable_bytes(std::span<T, 1>(&record, 1));
}
template <class T> std::span<const std::byte> bytesOf(const T& record) {
    return std::as_bytes(std::span<const T, 1>(&record, 1));
}

} // namespace platform
