#pragma once
// Wiping typed secrets: the bytes are overwritten in a way the compiler may
// not drop before the text is emptied.

#include <string>

void secureClear(std::string& secret) noexcept;

// A typed secret that is wiped on every way out of its scope.
class SecretText {
  public:
    SecretText() { text.reserve(16); } // no reallocation, so no stray copies
    explicit SecretText(const std::string& from) : SecretText() { text = from; }
    ~SecretText() { secureClear(text); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    std::string text;
};
