/*
 * Keeps strings as spans into one text buffer: adding an item appends its bytes, while replacing
 * or removing one leaves dead bytes, counted in unused_ until packIfSparse rewrites the buffer.
 * Single additions pass makeRoom, which enforces the limit, before store copies the bytes. The
 * sorted classes place each insert by binary search, which works only while the items stay in
 * compare order.
 */
#include "tv/collections.h"

#include <algorithm>
#include <cstring>
#include <limits>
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
    spans_.reserve(static_cast<std::size_t>(std::min(limit_, kMaxReserve)));
}

std::string_view TCollection::at(ccIndex index) const {
    checkIndex(index, getCount());
    return item(static_cast<std::size_t>(index));
}

ccIndex TCollection::indexOf(std::string_view wanted) const {
    for (std::size_t i = 0; i < spans_.size(); ++i)
        if (item(i) == wanted) return static_cast<ccIndex>(i);
    return -1;
}

ccIndex TCollection::insert(std::string_view item) {
    if (!makeRoom()) return -1;
    const ccIndex at = getCount();
    spans_.push_back(store(item));
    return at;
}

void TCollection::atInsert(ccIndex index, std::string_view item) {
    // An index equal to the count is allowed and appends. compare is not consulted, so on a sorted
    // collection the caller must keep the order.
    if (index < 0 || index > getCount()) throw std::out_of_range("collection index out of range");
    if (!makeRoom()) throw std::length_error("collection full");
    insertAt(index, item);
}

void TCollection::insertAt(ccIndex index, std::string_view item) {
    const Span span = store(item);
    spans_.insert(spans_.begin() + index, span);
}

void TCollection::atPut(ccIndex index, std::string_view item) {
    checkIndex(index, getCount());
    // Stored before the old span is given up and before any packing, so item may be a view of this
    // collection's own text.
    const Span span = store(item);
    unused_ += spans_[static_cast<std::size_t>(index)].length;
    spans_[static_cast<std::size_t>(index)] = span;
    packIfSparse();
}

void TCollection::atFree(ccIndex index) {
    checkIndex(index, getCount());
    unused_ += spans_[static_cast<std::size_t>(index)].length;
    spans_.erase(spans_.begin() + index);
    packIfSparse();
}

void TCollection::freeAll() {
    // Swapping with empty temporaries releases the memory, which clear() need not do; limit_ keeps
    // any growth.
    std::vector<Span>().swap(spans_);
    std::string().swap(text_);
    unused_ = 0;
}

void TCollection::reserve(std::size_t items, std::size_t bytes) {
    spans_.reserve(spans_.size() + items);
    text_.reserve(text_.size() + bytes);
}

void TCollection::assign(std::string text, std::vector<TextPlace> places) {
    // Both checks come before any change, so a throw from them leaves the collection as it was.
    // Comparing length with the bytes after offset avoids a 32-bit sum that could wrap.
    for (const TextPlace& p : places)
        if (p.offset > text.size() || p.length > text.size() - p.offset)
            throw std::out_of_range("collection text out of range");
    if (places.size() > static_cast<std::size_t>(limit_)) {
        if (delta_ <= 0 ||
            places.size() > static_cast<std::size_t>(std::numeric_limits<ccIndex>::max()))
            throw std::length_error("collection full");
        // delta_ only permits growth here: limit 10, delta 5 and 23 places give 23, not 25.
        limit_ = static_cast<ccIndex>(places.size());
    }
    std::size_t held = 0;
    for (const TextPlace& p : places)
        held += p.length;
    // Places may overlap, so held can exceed the text; the test keeps the subtraction from
    // wrapping.
    unused_ = text.size() > held ? text.size() - held : 0;
    text_ = std::move(text);
    spans_ = std::move(places);
}

bool TCollection::makeRoom() {
    if (getCount() < limit_) return true;
    if (delta_ <= 0) return false;
    limit_ += delta_;
    return true;
}

TCollection::Span TCollection::store(std::string_view item) {
    constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
    if (item.size() > most - text_.size()) throw std::length_error("collection full");
    const Span span{static_cast<std::uint32_t>(text_.size()),
                    static_cast<std::uint32_t>(item.size())};
    text_.append(item.data(), item.size()); // safe when item lies in text_
    return span;
}

void TCollection::packIfSparse() {
    // Packs from 4096 dead bytes on, if they are at least half the buffer: 5000 of 10000 packs,
    // 4999 does not.
    if (unused_ < 4096 || unused_ * 2 < text_.size()) return;
    std::string packed;
    packed.reserve(text_.size() - unused_);
    for (Span& s : spans_) {
        const std::uint32_t offset = static_cast<std::uint32_t>(packed.size());
        packed.append(text_, s.offset, s.length);
        s.offset = offset;
    }
    text_ = std::move(packed);
    unused_ = 0;
}

// Finds the first item not below key. With "a" and "c" held, "b" narrows 0..2 to 0..1 to 1..1, so
// index is 1 and the answer false. Among equal items it gives the first, so a permitted duplicate
// goes in front.
bool TSortedCollection::search(std::string_view key, ccIndex& index) const {
    ccIndex lo = 0, hi = getCount();
    while (lo < hi) {
        const ccIndex mid = lo + (hi - lo) / 2;
        if (compare(item(static_cast<std::size_t>(mid)), key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < getCount() && compare(item(static_cast<std::size_t>(lo)), key) == 0;
}

ccIndex TSortedCollection::insert(std::string_view item) {
    ccIndex index = 0;
    if (search(item, index) && !duplicates) return -1;
    if (!makeRoom()) return -1;
    insertAt(index, item);
    return index;
}

int TStringCollection::compare(std::string_view a, std::string_view b) const {
    // memcmp compares as unsigned bytes: CP437 letters sort after ASCII.
    const std::size_t n = std::min(a.size(), b.size());
    // An empty view may hold a null pointer, which memcmp must not get. On a tie the shorter text
    // sorts first: "ab" before "abc".
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}
