#pragma once
// Collections of strings: TCollection keeps insertion order; TSortedCollection
// keeps its items ordered and refuses duplicates; TStringCollection orders by
// byte comparison. A collection owns its strings. It starts with room for
// `limit` items and grows by `delta` (a delta of 0 cannot grow: insert refuses).
//
// The items' bytes share one buffer, so a collection of many short texts
// costs their bytes and eight more each, not a string apiece. A text that
// `at` answers stays valid until the collection next changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using ccIndex = int;

class TCollection {
  public:
    TCollection(ccIndex aLimit, ccIndex aDelta);
    virtual ~TCollection() = default;

    ccIndex getCount() const { return static_cast<ccIndex>(spans_.size()); }
    std::string_view at(ccIndex index) const;
    ccIndex indexOf(std::string_view item) const; // -1 when absent
    // Appends (sorted collections: inserts in order). Answers the index, or -1 when refused.
    virtual ccIndex insert(std::string_view item);
    void atInsert(ccIndex index, std::string_view item);
    void atPut(ccIndex index, std::string_view item);
    void atFree(ccIndex index); // removes and frees the item
    void freeAll();
    // Room for this many more items of this many bytes in all, so that a
    // list built at once takes no more than it holds.
    void reserve(std::size_t items, std::size_t bytes);
    // Where an item's text lies in a collection's buffer.
    struct TextPlace {
        std::uint32_t offset, length;
    };
    // Every item replaced by the texts at these places of text, in this
    // order: text becomes the collection's buffer, nothing is copied.
    // Throws std::out_of_range for a place outside text, std::length_error
    // for more places than the collection can grow to.
    void assign(std::string text, std::vector<TextPlace> places);
    ccIndex limit() const { return limit_; }
    ccIndex delta() const { return delta_; }

  protected:
    std::string_view item(std::size_t index) const {
        const Span s = spans_[index];
        return std::string_view(text_).substr(s.offset, s.length);
    }
    bool makeRoom();
    // Puts item at index, which the caller has checked and made room for.
    void insertAt(ccIndex index, std::string_view item);

  private:
    using Span = TextPlace;
    // Copies item's bytes to the end of the buffer (item may be one of
    // this collection's own texts).
    Span store(std::string_view item);
    // Once most of the buffer is bytes no item refers to, the texts still
    // held move together and the buffer shrinks to them.
    void packIfSparse();

    std::vector<Span> spans_;
    std::string text_;
    std::size_t unused_ = 0; // bytes of text_ that no item refers to any more
    ccIndex limit_, delta_;
};

class TSortedCollection : public TCollection {
  public:
    using TCollection::TCollection;
    // Negative, zero or positive as a sorts before, with or after b.
    virtual int compare(std::string_view a, std::string_view b) const = 0;
    // True when key is held; index is its position or where it would go.
    bool search(std::string_view key, ccIndex& index) const;
    ccIndex insert(std::string_view item) override; // -1 for a duplicate
    bool duplicates = false;
};

class TStringCollection : public TSortedCollection {
  public:
    using TSortedCollection::TSortedCollection;
    int compare(std::string_view a, std::string_view b) const override; // unsigned bytes
};
