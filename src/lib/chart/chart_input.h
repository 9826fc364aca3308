#pragma once
// Pixel geometry and input events of a chart, as the chart's tools receive them. Key codes are
// numbered as the GUI toolkit numbers them (the widget passes its codes through unchanged).

#include <algorithm>
#include <cstdint>
#include <string>

namespace harvik::chart {

struct PixelPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// Left and Top inside, Right and Bottom just past the last column and row.
struct PixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool empty() const { return Right <= Left || Bottom <= Top; }
    bool contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const PixelRect&) const = default;
};

struct Modifiers {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

enum class MouseKind : std::uint8_t { Down, Move, Up, DoubleClick };
enum class MouseButton : std::uint8_t { None, Left, Right, Middle };

struct MouseEvent {
    MouseKind Kind = MouseKind::Move;
    MouseButton Button = MouseButton::None;
    Modifiers Mods;
    int X = 0;
    int Y = 0;
    bool Handled = false;
};

struct HintRequest {
    int X = 0;
    int Y = 0;
    std::string Text;
    bool Handled = false;
};

struct KeyEvent {
    int Key = 0;
    Modifiers Mods;
    bool Handled = false;
};

// The key codes the tools use.
namespace keys {
inline constexpr int Escape = 0x01000000;
inline constexpr int Home = 0x01000010;
inline constexpr int End = 0x01000011;
inline constexpr int Left = 0x01000012;
inline constexpr int Up = 0x01000013;
inline constexpr int Right = 0x01000014;
inline constexpr int Down = 0x01000015;
inline constexpr int PageUp = 0x01000016;
inline constexpr int PageDown = 0x01000017;
inline constexpr int M = 0x4d;
} // namespace keys

} // namespace harvik::chart
