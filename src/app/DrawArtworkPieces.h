#pragma once

#include <QImage>
#include <vector>

namespace tarvelo::pieces {

// Every piece of app/ArtworkPieces.h at dpi, indexed by Piece, opaque
// (QImage::Format_RGB32), of the piece's size at that DPI. Each is painted
// as the Qt window paints it and what lies beneath it: the window's own
// painting, then the panel, shape or picture widgets under the piece in their
// stacking order, each with its widget's painter settings, at the piece's
// place in pixels, scaled by dpi / 96. At 96 dpi that is exactly what the Qt
// window shows there, its text apart.
std::vector<QImage> DrawPieces(int dpi);

}  // namespace tarvelo::pieces
