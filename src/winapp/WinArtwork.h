#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "app/ArtworkPieces.h"

// The main window's artwork as Tarvelo.exe carries it: the pieces of
// app/ArtworkPieces.h that the generator drew with the Qt program's painting
// code at the Windows scale steps, PNG pictures among its resources (RCDATA).
// Each piece is decoded with WIC into a 32-bit premultiplied DIB section the
// first time it is asked for at a DPI, and kept for the program's life. At a
// scale step's DPI it is that step's picture, pixel for pixel; at a DPI in
// between, the next larger step's picture scaled down once, at decoding, to
// the piece's size at that DPI (WIC's Fant filter, which averages the pixels
// each one covers). The pieces are opaque: they are copied, not blended.
namespace tarvelo::winapp::artwork {

struct Picture {
  HBITMAP bitmap = nullptr;           // top-down, 32 bits, premultiplied BGRA
  const std::uint32_t* bits = nullptr;  // its pixels, the top row first
  int width = 0;
  int height = 0;
};

// The piece at dpi; an empty picture where the program carries none or it
// cannot be decoded.
const Picture& PieceAt(pieces::Piece piece, UINT dpi);
// Copies the piece at dpi to the device context with its top-left corner at
// (x, y); false, copying nothing, without the picture.
bool Draw(HDC dc, pieces::Piece piece, UINT dpi, int x, int y);
// A brush of the window's ground at dpi, for the labels that stand on it;
// aligned with the window when the brush origin is the window's client
// origin. Null without the picture.
HBRUSH GroundBrush(UINT dpi);

// A PNG (or any picture WIC reads) as a premultiplied 32-bit picture, scaled
// to width x height unless those are 0 or its own size; empty when it cannot
// be read. The caller deletes the bitmap.
Picture Decode(const void* bytes, std::size_t size, int width = 0, int height = 0);

}  // namespace tarvelo::winapp::artwork
