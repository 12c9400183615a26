#pragma once
// Palettes map a view's colour index (1-based) to an index of its owner's
// palette, up to the application palette, whose entries are attribute bytes.
// An empty palette passes indexes through unchanged.

#include <string>

#include "tv/types.h"

class TPalette {
  public:
    TPalette() = default;
    TPalette(const char* bytes, std::size_t length) : data_(bytes, length) {}
    explicit TPalette(std::string bytes) : data_(std::move(bytes)) {}
    std::size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    // Entry index (1-based); 0 when outside.
    uchar operator[](std::size_t index) const {
        return index >= 1 && index <= data_.size() ? static_cast<uchar>(data_[index - 1]) : 0;
    }

  private:
    std::string data_;
};

// The application palettes (colour, black-and-white, monochrome). Entry 9 is
// bright white on blue (0x1F) and entry 13 yellow on blue (0x1E) in colour.
inline constexpr std::size_t appPaletteSize = 63;
const TPalette& appPaletteColor();
const TPalette& appPaletteBlackWhite();
const TPalette& appPaletteMonochrome();
