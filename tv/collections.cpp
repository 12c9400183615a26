#include "tv/collections.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Room reserved up front, however large a limit a caller asks for.
constexpr ccIndex kMaxReserve = 1024;

void checkIndex(ccIndex index, ccIndex count) {
    if (index < 0 || index >= count) throw std::out_of_range("collection index out of range");
}

} // namespace

TCollection::TCollection(ccIndex aLimit, ccIndex aDelta)
    : limit_(std::max(aLimit, 0)), delta_(std::max(aDelta, 0)) {
    items_.reserve(static_cast<std::size_t>(std::min(limit_, kMaxReserve)));
}

const std::string& TCollection::at(ccIndex index) const {
    checkIndex(index, getCount());
    return items_[static_cast<std::size_t>(index)];
}

ccIndex TCollection::indexOf(std::string_view item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<ccIndex>(it - items_.begin());
}

ccIndex TCollection::insert(std::string item) {
    if (!makeRoom()) return -1;
    const ccIndex at = getCount();
    items_.push_back(std::move(item));
    return at;
}

void TCollection::atInsert(ccIndex index, std::string item) {
    if (index < 0 || index > getCount()) throw std::out_of_range("collection index out of range");
    if (!makeRoom()) throw std::length_error("collection full");
    items_.insert(items_.begin() + index, std::move(item));
}

void TCollection::atPut(ccIndex index, std::string item) {
    checkIndex(index, getCount());
    items_[static_cast<std::size_t>(index)] = std::move(item);
}

void TCollection::atFree(ccIndex index) {
    checkIndex(index, getCount());
    items_.erase(items_.begin() + index);
}

void TCollection::freeAll() {
    items_.clear();
}

bool TCollection::makeRoom() {
    if (getCount() < limit_) return true;
    if (delta_ <= 0) return false;
    limit_ += delta_;
    return true;
}

bool TSortedCollection::search(std::string_view key, ccIndex& index) const {
    ccIndex lo = 0, hi = getCount();
    while (lo < hi) {
        const ccIndex mid = lo + (hi - lo) / 2;
        if (compare(items_[static_cast<std::size_t>(mid)], key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < getCount() && compare(items_[static_cast<std::size_t>(lo)], key) == 0;
}

ccIndex TSortedCollection::insert(std::string item) {
    ccIndex index = 0;
    if (search(item, index) && !duplicates) return -1;
    if (!makeRoom()) return -1;
    items_.insert(items_.begin() + index, std::move(item));
    return index;
}

int TStringCollection::compare(std::string_view a, std::string_view b) const {
    // memcmp compares as unsigned bytes: CP437 letters sort after ASCII.
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}
