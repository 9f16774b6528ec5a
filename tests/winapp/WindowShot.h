#pragma once
// What a window paints into a device context, read back pixel by pixel.
#include <windows.h>

#include <cstdint>

#include "winui/WinUi.h"

namespace tarvelo::winapp {

// What a window paints into a device context (WM_PRINTCLIENT), 0xRRGGBB.
struct Shot {
  explicit Shot(HWND window) {
    RECT r;
    ::GetClientRect(window, &r);
    width = r.right;
    height = r.bottom;
    const BITMAPINFO info = winui::TopDownBitmap(width, height);
    dc = ::CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<const std::uint32_t*>(pixels);
    old = ::SelectObject(dc, bitmap);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ::GdiFlush();
  }
  ~Shot() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  std::uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }

  int width = 0;
  int height = 0;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  const std::uint32_t* bits = nullptr;
};

}  // namespace tarvelo::winapp
