#pragma once
// Pixels of the screen and of the Qt frontend's rendering, for comparing the
// two programs' windows.
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvelo::winapp::testing {

// An RGB picture, 0x00RRGGBB per pixel, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A binary PPM (P6, maximum 255), as Qt writes it.
inline std::optional<Picture> ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  Picture picture;
  if (!(in >> magic >> picture.width >> picture.height >> maximum) || magic != "P6" || maximum != 255) {
    return std::nullopt;
  }
  in.get();
  std::vector<unsigned char> bytes(static_cast<std::size_t>(picture.width) * picture.height * 3);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  picture.pixels.resize(bytes.size() / 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = (std::uint32_t{bytes[3 * i]} << 16) | (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
  }
  return picture;
}

inline bool WritePpm(const std::string& path, const Picture& picture) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
  for (const std::uint32_t p : picture.pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

// What the screen shows in a rectangle of screen coordinates.
inline Picture CaptureScreen(const RECT& r) {
  Picture picture{r.right - r.left, r.bottom - r.top, {}};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = ::GetDC(nullptr);
  const HDC memory = ::CreateCompatibleDC(screen);
  const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, picture.width, picture.height, screen, r.left, r.top, SRCCOPY);
  ::GdiFlush();
  const auto* source = static_cast<const std::uint32_t*>(bits);
  picture.pixels.assign(source, source + static_cast<std::size_t>(picture.width) * picture.height);
  for (std::uint32_t& p : picture.pixels) p &= 0xFFFFFF;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return picture;
}

// Colours written one a line as RRGGBB.
inline std::vector<std::uint32_t> ReadColors(const std::string& path) {
  std::vector<std::uint32_t> colors;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) colors.push_back(std::stoul(line, nullptr, 16));
  return colors;
}

// The places the Qt rendering wrote beside its picture: one line per control
// of a form, "x y width height" or "-".
inline std::vector<std::optional<RECT>> ReadPlaces(const std::string& path) {
  std::vector<std::optional<RECT>> places;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    int x = 0, y = 0, w = 0, h = 0;
    if (fields >> x >> y >> w >> h) {
      places.push_back(RECT{x, y, x + w, y + h});
    } else {
      places.push_back(std::nullopt);
    }
  }
  return places;
}

}  // namespace tarvelo::winapp::testing
