#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/ChromeButton.h"
#include "common/Pages.h"

// The main window's artwork cut into pieces, for the Windows program, which
// has no QPainter: the host tool assets/MakeWinArtwork.cpp draws every piece
// with the Qt program's own painting code (app/Artwork, widgets/PanelPainting)
// at the Windows scale steps, as PNG pictures that Tarvelo.exe carries as
// resources. Each piece is drawn over what the Qt window paints beneath it,
// so it is opaque and shows exactly the pixels of the Qt window at its place
// (text apart: captions and labels stay the system's). Qt-free: both sides
// read this list.
namespace tarvelo::pieces {

using Piece = int;

// FormTarvelo's own painting: caption bar, header band, navigation column,
// footer, the emblems, the border. The whole window.
inline constexpr Piece kWindow = 0;
// ImageCaption, the caption strip that drags the window.
inline constexpr Piece kCaption = 1;
// ImageMin_0..2 and ImageExit_0..2: the chrome buttons' pictures (normal,
// hover, pressed).
constexpr Piece ChromePiece(ChromeButton::Kind kind, int picture) {
  return 2 + (kind == ChromeButton::Kind::Close ? 3 : 0) + picture;
}
// ImageState_0, ImageState_1, ...: a navigation entry, normal or selected,
// without its caption.
constexpr Piece NavigationPiece(PageId page, bool selected) {
  return 8 + 2 * static_cast<int>(IndexOf(page)) + (selected ? 1 : 0);
}
// PictureState, ...: a page's ground, the panel under the page's controls.
constexpr Piece PagePiece(PageId page) { return 20 + static_cast<int>(IndexOf(page)); }

// The pictures on the pages (Picture controls of the page forms).
struct PagePicture {
  PageId page;
  const char* control;
};
inline constexpr std::array<PagePicture, 3> kPagePictures{{
    {PageId::State, "Image1"},
    {PageId::Setting, "Image3"},
    {PageId::About, "ImageAboutEmblem"},
}};
constexpr Piece PagePicturePiece(std::size_t index) { return 26 + static_cast<int>(index); }
// The piece of a page's picture control; none for a control without one.
std::optional<Piece> PictureOf(std::string_view control);

inline constexpr int kPieceCount = 29;

// The Windows scale steps the pieces are drawn at, in percent of 96 dpi.
inline constexpr std::array<int, 7> kScalePercents{100, 125, 150, 175, 200, 250, 300};
constexpr int DpiOfScale(std::size_t scale) { return 96 * kScalePercents[scale] / 100; }
// The step drawn for dpi: that DPI's own, or the next larger (the largest
// above 300 %).
std::size_t ScaleFor(int dpi);

// The piece's name (its Qt widget's object name) and its size in twips.
struct PieceInfo {
  std::string name;
  int widthTwips;
  int heightTwips;
};
PieceInfo InfoOf(Piece piece);
// The piece's size in pixels at dpi, as the frontends round twips.
int WidthAt(Piece piece, int dpi);
int HeightAt(Piece piece, int dpi);

// The file of the piece at a scale step: "ImageMin_1-150.png".
std::string FileName(Piece piece, std::size_t scale);
// Its resource number (RCDATA) in Tarvelo.exe.
constexpr int ResourceId(Piece piece, std::size_t scale) { return 1000 + static_cast<int>(scale) * 100 + piece; }

}  // namespace tarvelo::pieces
