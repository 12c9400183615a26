#pragma once
// TPasswordLine: a masked input line. What is typed goes to `captured`; the
// line itself only ever shows asterisks, and its own text is never read.

#include <string>

#include "tv/input_line.h"

class TPasswordLine : public TInputLine {
  public:
    static constexpr int capacity = 13;
    static constexpr std::size_t maxCaptured = 12;

    explicit TPasswordLine(const TRect& bounds);
    ~TPasswordLine() override;

    void handleEvent(TEvent& event) override;

    // Wipes the typed characters; the owner calls it before each run of
    // the dialog that holds the field.
    void clearCaptured() noexcept;

    std::string captured; // the characters typed, in order, at most 12
};
