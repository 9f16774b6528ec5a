#include "app/DrawArtworkPieces.h"

#include <QPainter>
#include <functional>
#include <string_view>

#include "app/ArtworkPieces.h"
#include "app/Artwork.h"
#include "forms/Forms.h"
#include "widgets/PanelPainting.h"

namespace tarvelo::pieces {

namespace {

using Paint = std::function<void(QPainter&, const QRectF&)>;

// The picture a page's Picture control shows, as the Qt pages make it.
Paint ArtworkOf(std::string_view control) {
  if (control == "Image1") return artwork::PaintStatusBadge;     // StatusPage
  if (control == "Image3") return artwork::PaintSettingBadge;    // SettingPage
  return artwork::PaintEmblem;                                   // AboutPage: ImageAboutEmblem
}

class Canvas {
 public:
  explicit Canvas(int dpi) : dpi_(dpi), scale_(dpi / 96.0) {}

  int Px(int twips) const { return form::PixelsAt(twips, dpi_); }
  QRect Place(int left, int top, int width, int height) const {
    return {Px(left), Px(top), Px(width), Px(height)};
  }

  // One widget's painting into the window's picture: a painter of its own, at
  // the widget's place (whole pixels), scaled to the DPI, with the widget's
  // rectangle in its own units.
  void Layer(QImage& window, const QRect& place, bool antialias, const Paint& paint) const {
    QPainter p(&window);
    if (antialias) p.setRenderHint(QPainter::Antialiasing);
    p.translate(place.topLeft());
    if (dpi_ != 96) p.scale(scale_, scale_);
    paint(p, QRectF(0, 0, place.width() / scale_, place.height() / scale_));
  }

 private:
  int dpi_;
  double scale_;
};

QImage Opaque(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

}  // namespace

std::vector<QImage> DrawPieces(int dpi) {
  const Canvas canvas(dpi);
  const form::Form& main = form::MainForm();
  std::vector<QImage> pieces(static_cast<std::size_t>(kPieceCount));
  auto put = [&pieces](Piece piece, const QImage& image) { pieces[static_cast<std::size_t>(piece)] = Opaque(image); };

  // FormTarvelo::paintEvent.
  QImage window(canvas.Px(main.width), canvas.Px(main.height), QImage::Format_ARGB32_Premultiplied);
  window.fill(Qt::white);
  canvas.Layer(window, window.rect(), true, artwork::PaintWindowBackground);
  put(kWindow, window);

  auto control = [&canvas](const form::Control& c) { return canvas.Place(c.left, c.top, c.width, c.height); };
  // One picture over the window's own painting, cut out at its place.
  auto over = [&](Piece piece, const QRect& place, const Paint& paint) {
    QImage image = window.copy();
    canvas.Layer(image, place, true, paint);
    put(piece, image.copy(place));
  };

  over(kCaption, control(main["ImageCaption"]), artwork::PaintCaptionStrip);
  for (const auto kind : {ChromeButton::Kind::Minimize, ChromeButton::Kind::Close}) {
    const QRect place = control(main[kind == ChromeButton::Kind::Minimize ? "ImageMin" : "ImageExit"]);
    for (int picture = 0; picture < 3; ++picture) {
      over(ChromePiece(kind, picture), place, [kind, picture](QPainter& p, const QRectF& r) {
        artwork::PaintChromeButton(p, r, kind, picture);
      });
    }
  }
  for (const PageInfo& info : kPages) {
    const QRect place = canvas.Place(kNavigationLeft, info.imageTop, kNavigationWidth, kNavigationHeight);
    for (const bool selected : {false, true}) {
      over(NavigationPiece(info.id, selected), place, [page = info.id, selected](QPainter& p, const QRectF& r) {
        artwork::PaintNavigation(p, r, page, selected);
      });
    }
  }

  // Each page: its panel's ground, then its shapes and pictures in the order
  // the page makes them, each picture cut out over what lies beneath it.
  for (const PageInfo& info : kPages) {
    const QRect panel = canvas.Place(form::kPageLeft, form::kPageTop, info.panelWidth, info.panelHeight);
    QImage image = window.copy();
    canvas.Layer(image, panel, true, widgets::PaintPageGround);
    put(PagePiece(info.id), image.copy(panel));
    for (const form::Control& c : form::PageForm(info.id).controls) {
      const QRect place = control(c).translated(panel.topLeft());
      if (c.kind == form::Kind::Shape) {
        // In whole pixels at every DPI, as the Windows program frames its shapes.
        QPainter p(&image);
        const form::Rgb border = c.color.value_or(form::Rgb{0, 0, 0});
        std::optional<QColor> fill;
        if (c.fill) fill = QColor(c.fill->r, c.fill->g, c.fill->b);
        widgets::PaintShape(p, place, QColor(border.r, border.g, border.b), fill);
      } else if (c.kind == form::Kind::Picture) {
        canvas.Layer(image, place, true, ArtworkOf(c.name));
        if (const std::optional<Piece> piece = PictureOf(c.name)) put(*piece, image.copy(place));
      }
    }
  }
  return pieces;
}

}  // namespace tarvelo::pieces
