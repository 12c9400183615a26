#pragma once
// Collections of strings: TCollection keeps insertion order; TSortedCollection
// keeps its items ordered and refuses duplicates; TStringCollection orders by
// byte comparison. A collection owns its strings. It starts with room for
// `limit` items and grows by `delta` (a delta of 0 cannot grow: insert refuses).

#include <string>
#include <string_view>
#include <vector>

using ccIndex = int;

class TCollection {
  public:
    TCollection(ccIndex aLimit, ccIndex aDelta);
    virtual ~TCollection() = default;

    ccIndex getCount() const { return static_cast<ccIndex>(items_.size()); }
    const std::string& at(ccIndex index) const;
    ccIndex indexOf(std::string_view item) const; // -1 when absent
    // Appends (sorted collections: inserts in order). Answers the index, or -1 when refused.
    virtual ccIndex insert(std::string item);
    void atInsert(ccIndex index, std::string item);
    void atPut(ccIndex index, std::string item);
    void atFree(ccIndex index); // removes and frees the item
    void freeAll();
    ccIndex limit() const { return limit_; }
    ccIndex delta() const { return delta_; }

  protected:
    std::vector<std::string> items_;
    ccIndex limit_, delta_;
    bool makeRoom();
};

class TSortedCollection : public TCollection {
  public:
    using TCollection::TCollection;
    // Negative, zero or positive as a sorts before, with or after b.
    virtual int compare(std::string_view a, std::string_view b) const = 0;
    // True when key is held; index is its position or where it would go.
    bool search(std::string_view key, ccIndex& index) const;
    ccIndex insert(std::string item) override; // -1 for a duplicate
    bool duplicates = false;
};

class TStringCollection : public TSortedCollection {
  public:
    using TSortedCollection::TSortedCollection;
    int compare(std::string_view a, std::string_view b) const override; // unsigned bytes
};
