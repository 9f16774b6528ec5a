/*
 * Turns a piece number into its name and its twip size, taken from the form descriptions, and
 * picks a scale step for a DPI. The compile-time checks keep the number ranges contiguous.
 */
#include "app/ArtworkPieces.h"

#include "forms/Forms.h"

namespace tarvelo::pieces {

// The builds stop at compile time if the navigation, page and picture ranges stop following each
// other or stop ending at kPieceCount.
static_assert(PagePiece(PageId::State) == NavigationPiece(PageId::About, true) + 1);
static_assert(PagePicturePiece(0) == PagePiece(PageId::About) + 1);
static_assert(kPieceCount == PagePicturePiece(kPagePictures.size()));

std::optional<Piece> PictureOf(std::string_view control) {
  for (std::size_t i = 0; i < kPagePictures.size(); ++i) {
    if (control == kPagePictures[i].control) return PagePicturePiece(i);
  }
  return std::nullopt;
}

// The first step with at least dpi is chosen: 130 dpi skips 125 % (120) and takes 150 % (144).
// Beyond 288 dpi the last step is used.
std::size_t ScaleFor(int dpi) {
  for (std::size_t scale = 0; scale < kScalePercents.size(); ++scale) {
    if (DpiOfScale(scale) >= dpi) return scale;
  }
  return kScalePercents.size() - 1;
}

// The ranges run from 0 to 28. Chrome index 4 is "ImageExit" with picture 1. Navigation index 3 is
// kPages[1], selected.
PieceInfo InfoOf(Piece piece) {
  const form::Form& main = form::MainForm();
  if (piece == kWindow) return {main.name, main.width, main.height};
  if (piece == kCaption) {
    const form::Control& c = main["ImageCaption"];
    return {c.name, c.width, c.height};
  }
  if (piece < NavigationPiece(PageId::State, false)) {
    const int index = piece - ChromePiece(ChromeButton::Kind::Minimize, 0);
    const form::Control& c = main[index < 3 ? "ImageMin" : "ImageExit"];
    return {std::string(c.name) + "_" + std::to_string(index % 3), c.width, c.height};
  }
  if (piece < PagePiece(PageId::State)) {
    const int index = piece - NavigationPiece(PageId::State, false);
    const PageInfo& page = kPages[static_cast<std::size_t>(index / 2)];
    return {std::string(page.image) + "_" + std::to_string(index % 2), kNavigationWidth, kNavigationHeight};
  }
  if (piece < PagePicturePiece(0)) {
    const PageInfo& page = kPages[static_cast<std::size_t>(piece - PagePiece(PageId::State))];
    return {page.panel, page.panelWidth, page.panelHeight};
  }
  const PagePicture& picture = kPagePictures[static_cast<std::size_t>(piece - PagePicturePiece(0))];
  const form::Control& c = form::PageForm(picture.page)[picture.control];
  return {c.name, c.width, c.height};
}

int WidthAt(Piece piece, int dpi) { return form::PixelsAt(InfoOf(piece).widthTwips, dpi); }
int HeightAt(Piece piece, int dpi) { return form::PixelsAt(InfoOf(piece).heightTwips, dpi); }

std::string FileName(Piece piece, std::size_t scale) {
  return InfoOf(piece).name + "-" + std::to_string(kScalePercents[scale]) + ".png";
}

}  // namespace tarvelo::pieces
