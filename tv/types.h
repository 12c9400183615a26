#pragma once
// Basic geometry and integer types of the framework.

#include <algorithm>
#include <cstdint>

using uchar = std::uint8_t;
using ushort = std::uint16_t;

struct TPoint {
    int x = 0, y = 0;
    friend TPoint operator+(TPoint a, TPoint b) { return {a.x + b.x, a.y + b.y}; }
    friend TPoint operator-(TPoint a, TPoint b) { return {a.x - b.x, a.y - b.y}; }
    TPoint& operator+=(TPoint o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    TPoint& operator-=(TPoint o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    friend bool operator==(TPoint, TPoint) = default;
};

// A rectangle from a (top left, inclusive) to b (bottom right, exclusive):
// TRect(x1, y1, x2, y2) as the dialogs' bounds tables give them.
struct TRect {
    TPoint a, b;
    TRect() = default;
    TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

    TRect& move(int dx, int dy) {
        a.x += dx;
        a.y += dy;
        b.x += dx;
        b.y += dy;
        return *this;
    }
    TRect& grow(int dx, int dy) {
        a.x -= dx;
        a.y -= dy;
        b.x += dx;
        b.y += dy;
        return *this;
    }
    TRect& intersect(const TRect& r) {
        a.x = std::max(a.x, r.a.x);
        a.y = std::max(a.y, r.a.y);
        b.x = std::min(b.x, r.b.x);
        b.y = std::min(b.y, r.b.y);
        return *this;
    }
    bool contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
    bool isEmpty() const { return a.x >= b.x || a.y >= b.y; }
    int width() const { return b.x - a.x; }
    int height() const { return b.y - a.y; }
    friend bool operator==(const TRect&, const TRect&) = default;
};
