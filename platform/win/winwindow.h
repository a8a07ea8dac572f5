#pragma once

#include "win/winmessage.h"

// A portable model of the native-window calls of frameless windows. A window is the native id of a
// Qt window (HWND = WId). The model keeps a style per window (set ones from control, else a default
// from the window's Qt flags), answers GetParent from the Qt parent or transient parent, and plays
// the system's caption drag: WM_NCLBUTTONDOWN with HTCAPTION makes the window follow the cursor
// from the press point until the drag ends (see control/nativewindowcontrol.h). GUI thread only.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCXBUTTONDBLCLK = 0x00AD;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM HTCAPTION = 2;
constexpr int GWL_STYLE = -16;
constexpr LONG WS_POPUP = static_cast<LONG>(0x80000000u);
constexpr LONG WS_MAXIMIZEBOX = 0x00010000;
constexpr LONG WS_MINIMIZEBOX = 0x00020000;
constexpr LONG WS_THICKFRAME = 0x00040000;
constexpr LONG WS_SYSMENU = 0x00080000;
constexpr LONG WS_CAPTION = 0x00C00000;
constexpr LONG WS_CLIPCHILDREN = 0x02000000;
constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
constexpr LONG WS_OVERLAPPEDWINDOW = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Both halves are signed 16-bit values: points left of or above the primary screen are negative.
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(static_cast<LONG>(
        static_cast<DWORD>(static_cast<WORD>(low)) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16)));
}
constexpr int GET_X_LPARAM(LPARAM lParam)
{
    return static_cast<short>(static_cast<WORD>(static_cast<DWORD>(lParam) & 0xFFFF));
}
constexpr int GET_Y_LPARAM(LPARAM lParam)
{
    return static_cast<short>(static_cast<WORD>((static_cast<DWORD>(lParam) >> 16) & 0xFFFF));
}

BOOL ReleaseCapture();
// To a native window: recorded, answered with the control's result; WM_NCLBUTTONDOWN with
// HTCAPTION starts the caption drag at the lParam point. Message-only windows are not reached.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Null when the window has no parent or owner window.
HWND GetParent(HWND window);
// 0 (error 1400) for a handle that is no window.
LONG GetWindowLongW(HWND window, int index);
LONG GetWindowLongA(HWND window, int index);
// Returns the previous value.
LONG SetWindowLongW(HWND window, int index, LONG value);

namespace winwindow {
// SendMessageW for handles that are no message-only window.
LRESULT sendToNativeWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
} // namespace winwindow
