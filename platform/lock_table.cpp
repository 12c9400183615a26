/*
 * Does interval arithmetic on half-open ranges, kept per file in a vector of holds. A caller asks
 * conflicts first and calls add once the lock is granted, because add itself refuses nothing. A
 * file without holds has no entry in the map, and anyHeld rests on that. Deferred descriptors live
 * in a second map that remove leaves alone, so after a removal the caller asks anyHeld and then
 * takeDeferred. No mutex is taken here: the caller has to serialise the calls.
 */
#include "platform/lock_table.h"

#include <algorithm>

namespace platform {

namespace {

bool overlaps(ByteRange a, ByteRange b) {
    // Ranges that only touch do not overlap: [0, 10) and [10, 20) fail on 10 < 10.
    return a.start < b.end && b.start < a.end;
}

// The parts of from that lie outside cut.
void subtract(ByteRange from, ByteRange cut, std::vector<ByteRange>& out) {
    if (!overlaps(from, cut)) {
        out.push_back(from);
        return;
    }
    // Cutting [3, 5) from [0, 10) leaves [0, 3) and [5, 10); a cut that covers from leaves
    // nothing.
    if (from.start < cut.start) out.push_back({from.start, cut.start});
    if (cut.end < from.end) out.push_back({cut.end, from.end});
}

} // namespace

bool LockTable::conflicts(const FileIdentity& file, Owner owner, ByteRange range,
                          LockKind kind) const {
    auto found = holds_.find(file);
    if (found == holds_.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(), [&](const Hold& hold) {
        return hold.owner != owner && overlaps(hold.range, range) &&
               (kind == LockKind::exclusive || hold.kind == LockKind::exclusive);
    });
}

void LockTable::add(const FileIdentity& file, Owner owner, ByteRange range, LockKind kind) {
    remove(file, owner, range);
    // Looked up only after remove, which may have erased this file's entry and would leave an
    // earlier reference dangling.
    auto& holds = holds_[file];
    holds.push_back({owner, range, kind});
    std::sort(holds.begin(), holds.end(),
              [](const Hold& a, const Hold& b) { return a.range.start < b.range.start; });
}

std::vector<ByteRange> LockTable::remove(const FileIdentity& file, Owner owner, ByteRange range) {
    std::vector<ByteRange> free{range};
    auto found = holds_.find(file);
    if (found == holds_.end()) return free;

    std::vector<Hold> kept;
    for (const Hold& hold : found->second) {
        if (hold.owner != owner) {
            kept.push_back(hold);
            continue;
        }
        std::vector<ByteRange> rest;
        subtract(hold.range, range, rest);
        for (ByteRange part : rest)
            kept.push_back({owner, part, hold.kind});
    }
    // Shared holds of other owners may cover part of the range. With [0, 10) removed and another
    // owner on [4, 6), free becomes [0, 4) and [6, 10).
    for (const Hold& hold : kept) {
        if (hold.owner == owner) continue;
        std::vector<ByteRange> next;
        for (ByteRange part : free)
            subtract(part, hold.range, next);
        free = std::move(next);
    }
    if (kept.empty())
        holds_.erase(found);
    else
        found->second = std::move(kept);
    return free;
}

std::vector<ByteRange> LockTable::heldBy(const FileIdentity& file, Owner owner) const {
    std::vector<ByteRange> ranges;
    auto found = holds_.find(file);
    if (found == holds_.end()) return ranges;
    // A split in remove can put holds of different owners out of order, but one owner's ranges
    // never overlap and keep their order.
    for (const Hold& hold : found->second)
        if (hold.owner == owner) ranges.push_back(hold.range);
    return ranges;
}

bool LockTable::anyHeld(const FileIdentity& file) const {
    return holds_.count(file) != 0;
}

void LockTable::deferClose(const FileIdentity& file, int fd, SysCalls* sys) {
    deferred_[file].emplace_back(fd, sys);
}

std::vector<std::pair<int, SysCalls*>> LockTable::takeDeferred(const FileIdentity& file) {
    auto found = deferred_.find(file);
    if (found == deferred_.end()) return {};
    auto fds = std::move(found->second);
    deferred_.erase(found);
    return fds;
}

} // namespace platform
