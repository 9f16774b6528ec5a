#include "app/DrawArtworkPieces.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "app/ArtworkPieces.h"
#include "app/ChromeButtonWidget.h"
#include "app/FormTarvelo.h"
#include "forms/Forms.h"
#include "platform/fake/FakePlatform.h"
#include "support/TrayHost.h"
#include "widgets/Twips.h"

namespace tarvelo::pieces {
namespace {

// The pieces the Windows program shows are the Qt window's own pixels: drawn
// at 96 dpi, each is what the window shows at its place, text apart.
class ArtworkPiecesTest : public ::testing::Test {
 protected:
  ArtworkPiecesTest() {
    testing::AssumeTrayHost(form);
    for (const PageInfo& page : kPages) form.BuildPage(page.id);
    // Text is the system's on both sides: the labels go, the artwork stays.
    for (QLabel* label : form.findChildren<QLabel*>()) label->hide();
  }

  QWidget* Find(const QString& name) { return form.findChild<QWidget*>(name); }

  // The window as Qt paints it now.
  QImage Shot() { return form.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  platform::fake::FakePlatform fake;
  FormTarvelo form{fake.platform};
  const std::vector<QImage> pieces = DrawPieces(96);
};

// How many pixels of the piece differ from the shot at place, those under
// one of the widgets left out apart.
int Differing(const QImage& shot, const QImage& piece, const QPoint& place, const std::vector<QRect>& leftOut = {}) {
  int differing = 0;
  for (int y = 0; y < piece.height(); ++y) {
    for (int x = 0; x < piece.width(); ++x) {
      const QPoint at = place + QPoint(x, y);
      bool under = false;
      for (const QRect& r : leftOut) under = under || r.contains(at);
      if (!under && shot.pixel(at) != piece.pixel(x, y)) ++differing;
    }
  }
  return differing;
}

// The places of parent's children that show, in parent's coordinates.
std::vector<QRect> ShownChildren(QWidget* parent) {
  std::vector<QRect> rects;
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisibleTo(parent) && !child->isWindow()) rects.push_back(child->geometry());
  }
  return rects;
}

TEST_F(ArtworkPiecesTest, EveryPieceAtOneHundredPercentIsWhatTheQtWindowShowsThere) {
  ASSERT_EQ(pieces.size(), static_cast<std::size_t>(kPieceCount));
  for (Piece piece = 0; piece < kPieceCount; ++piece) {
    EXPECT_EQ(pieces[piece].size(), QSize(WidthAt(piece, 96), HeightAt(piece, 96))) << InfoOf(piece).name;
  }
  for (const PageInfo& shown : kPages) {
    SCOPED_TRACE(shown.panel);
    form.ShowPage(shown.id);
    const QImage shot = Shot();
    ASSERT_EQ(shot.size(), pieces[kWindow].size());
    // The window's own painting wherever no widget stands on it.
    EXPECT_EQ(Differing(shot, pieces[kWindow], {}, ShownChildren(&form)), 0);
    EXPECT_EQ(Differing(shot, pieces[kCaption], Find("ImageCaption")->pos()), 0);
    for (const PageInfo& entry : kPages) {
      const bool selected = entry.id == shown.id;
      const QWidget* picture = Find(QString("%1_%2").arg(entry.image).arg(selected ? 1 : 0));
      EXPECT_EQ(Differing(shot, pieces[NavigationPiece(entry.id, selected)], picture->pos()), 0) << entry.image;
    }
    // The page's ground wherever none of its controls stands, its pictures whole.
    QWidget* panel = Find(shown.panel);
    std::vector<QRect> controls = ShownChildren(panel);
    for (QRect& r : controls) r.translate(panel->pos());
    EXPECT_EQ(Differing(shot, pieces[PagePiece(shown.id)], panel->pos(), controls), 0);
    for (std::size_t i = 0; i < kPagePictures.size(); ++i) {
      if (kPagePictures[i].page != shown.id) continue;
      const QWidget* picture = panel->findChild<QWidget*>(kPagePictures[i].control);
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(Differing(shot, pieces[PagePicturePiece(i)], panel->pos() + picture->pos()), 0)
          << kPagePictures[i].control;
    }
  }
}

TEST_F(ArtworkPiecesTest, TheChromeButtonsPiecesAreTheirPicturesInEachState) {
  for (const char* name : {"ImageMin", "ImageExit"}) {
    auto* button = form.findChild<ChromeButtonWidget*>(name);
    ASSERT_NE(button, nullptr);
    const auto kind = QString(name) == "ImageMin" ? ChromeButton::Kind::Minimize : ChromeButton::Kind::Close;
    const QPointF centre = QRectF(button->rect()).center();
    for (int picture = 0; picture < 3; ++picture) {
      if (picture == ChromeButton::kHover) {
        QMouseEvent move(QEvent::MouseMove, centre, button->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(button, &move);
      } else if (picture == ChromeButton::kPressed) {
        QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
      }
      ASSERT_EQ(button->VisiblePicture(), picture);
      EXPECT_EQ(Differing(Shot(), pieces[ChromePiece(kind, picture)], button->pos()), 0) << name << " " << picture;
    }
    button->PointerOverBackground();
  }
}

// Each scale step's pieces have the size the Windows program lays them out
// at: twips at that DPI, rounded as it rounds them.
TEST_F(ArtworkPiecesTest, EachScaleStepHasThePiecesAtItsOwnSize) {
  for (std::size_t scale = 1; scale < kScalePercents.size(); ++scale) {
    const int dpi = DpiOfScale(scale);
    const std::vector<QImage> drawn = DrawPieces(dpi);
    for (Piece piece = 0; piece < kPieceCount; ++piece) {
      EXPECT_EQ(drawn[piece].size(), QSize(WidthAt(piece, dpi), HeightAt(piece, dpi)))
          << InfoOf(piece).name << " at " << dpi;
    }
  }
  EXPECT_EQ(WidthAt(kWindow, 144), 1179);
  EXPECT_EQ(ScaleFor(96), 0u);
  EXPECT_EQ(ScaleFor(144), 2u);
  EXPECT_EQ(ScaleFor(110), 1u);  // between two steps: the larger
  EXPECT_EQ(ScaleFor(400), kScalePercents.size() - 1);
}

}  // namespace
}  // namespace tarvelo::pieces
