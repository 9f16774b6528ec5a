/*
 * Paints Tarvelo's pictures with QPainter in the window's logical units: the window's background,
 * caption strip, gauge emblem, two page badges, navigation entries and chrome buttons. The icon,
 * emblem and badge painters translate to the target rectangle and scale a fixed design grid to its
 * size, inside save and restore. PaintNavigation, PaintChromeButton and the background's border
 * step leave their pen and brush on the caller's painter. EmblemIcon rasterises the same
 * PaintEmblem that the background draws.
 */
#include "app/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <cmath>

namespace tarvelo::artwork {

namespace {

// Absolute window positions, measured from y 0 rather than from w.top(): the caption ends at 25,
// the header band runs from 25 to 124, the navigation column is 250 wide, and a footer rule lies
// at y 532.
constexpr double kCaptionHeight = 25;
constexpr double kHeaderBottom = 124;
constexpr double kNavigationColumnWidth = 250;
constexpr double kFooterTop = 532;

QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

// Degrees run counter-clockwise from the positive x axis, and y is subtracted because screen y
// grows downward: centre (11, 12), radius 6.5 and 90 degrees give (11, 5.5).
QPointF OnCircle(const QPointF& centre, double radius, double degrees) {
  const double a = degrees * M_PI / 180.0;
  return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

QPen IconPen(const QColor& color, double width = 1.8) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// The icons of the pages, drawn in one colour inside a square box.
void PaintPageIcon(QPainter& p, const QRectF& box, PageId page, const QColor& color) {
  p.save();
  p.translate(box.topLeft());
  // The pen is not cosmetic, so stroke widths scale with the box: a 44-unit box draws the 1.8 pen
  // 3.6 wide.
  p.scale(box.width() / 22.0, box.height() / 22.0);
  p.setPen(IconPen(color));
  p.setBrush(Qt::NoBrush);
  const QPointF c(11, 11);
  switch (page) {
    case PageId::State: {  // a gauge
      // drawArc takes sixteenths of a degree; a negative span sweeps clockwise, so the dial runs
      // from 200 round to minus 20 degrees.
      p.drawArc(QRectF(2, 3, 18, 18), 200 * 16, -220 * 16);
      p.drawLine(QPointF(11, 12), OnCircle(QPointF(11, 12), 6.5, 50));
      p.setBrush(color);
      p.drawEllipse(QPointF(11, 12), 1.6, 1.6);
      break;
    }
    case PageId::Process: {  // two chevrons pointing up: faster
      QPainterPath path;
      path.moveTo(4, 11);
      path.lineTo(11, 4);
      path.lineTo(18, 11);
      path.moveTo(4, 18);
      path.lineTo(11, 11);
      path.lineTo(18, 18);
      p.drawPath(path);
      break;
    }
    case PageId::CPU: {  // a chip with its pins
      p.drawRoundedRect(QRectF(5, 5, 12, 12), 1.5, 1.5);
      p.setBrush(color);
      p.drawRect(QRectF(8.5, 8.5, 5, 5));
      p.setPen(IconPen(color, 1.4));
      // Each value is x for the top and bottom pins and y for the left and right ones: three pins
      // per side.
      for (double x : {8.0, 11.0, 14.0}) {
        p.drawLine(QPointF(x, 1.5), QPointF(x, 4));
        p.drawLine(QPointF(x, 18), QPointF(x, 20.5));
        p.drawLine(QPointF(1.5, x), QPointF(4, x));
        p.drawLine(QPointF(18, x), QPointF(20.5, x));
      }
      break;
    }
    case PageId::Memory: {  // a memory module
      p.drawRoundedRect(QRectF(1.5, 6, 19, 9), 1.2, 1.2);
      p.setBrush(color);
      for (double x : {4.0, 8.5, 13.0}) p.drawRect(QRectF(x, 8.5, 3, 4));
      p.setPen(IconPen(color, 1.4));
      for (double x = 4; x <= 18; x += 2.8) p.drawLine(QPointF(x, 15.5), QPointF(x, 18));
      break;
    }
    case PageId::Setting: {  // a gear
      QPainterPath gear;
      constexpr int kTeeth = 8;
      // Sixteen steps of 22.5 degrees alternate radius 9.2 (tooth) and 7.0 (gap); each step is a
      // chord at its radius, and the lineTo into the next step draws the flank between the two
      // radii.
      for (int i = 0; i < kTeeth * 2; ++i) {
        const double r = (i % 2 == 0) ? 9.2 : 7.0;
        const double from = i * 360.0 / (kTeeth * 2) - 9;
        const QPointF a = OnCircle(c, r, from);
        const QPointF b = OnCircle(c, r, from + 360.0 / (kTeeth * 2));
        if (i == 0) gear.moveTo(a); else gear.lineTo(a);
        gear.lineTo(b);
      }
      gear.closeSubpath();
      p.drawPath(gear);
      p.drawEllipse(c, 3, 3);
      break;
    }
    case PageId::About: {  // "i" in a circle
      p.drawEllipse(c, 9, 9);
      p.drawLine(QPointF(11, 10), QPointF(11, 16));
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(11, 6.6), 1.4, 1.4);
      break;
    }
  }
  p.restore();
}

}  // namespace

void PaintWindowBackground(QPainter& p, const QRectF& w) { PaintWindowBackgroundArea(p, w, w); }

// Each fill covers the ones before, so the order is the layering: content gradient, header, orange
// rule at 121 to 124, navigation column and its edge, footer rule across the column, caption
// strip, emblems, border. Only the emblems depend on exposed.
void PaintWindowBackgroundArea(QPainter& p, const QRectF& w, const QRectF& exposed) {
  p.setPen(Qt::NoPen);
  // Content area.
  p.fillRect(w, Vertical(w, QColor(0xF2, 0xF5, 0xF9), QColor(0xE4, 0xEA, 0xF2)));
  // Header band with a soft shade toward its bottom edge.
  const QRectF header(w.left(), kCaptionHeight, w.width(), kHeaderBottom - kCaptionHeight);
  p.fillRect(header, Vertical(header, QColor(0xFF, 0xFF, 0xFF), QColor(0xEE, 0xF3, 0xF9)));
  p.fillRect(QRectF(w.left(), kHeaderBottom - 3, w.width(), 3), kOrange);
  // Navigation column.
  const QRectF column(w.left(), kHeaderBottom, kNavigationColumnWidth, w.height() - kHeaderBottom);
  p.fillRect(column, Vertical(column, QColor(0xE2, 0xE9, 0xF2), QColor(0xD3, 0xDD, 0xEA)));
  p.fillRect(QRectF(column.right(), column.top(), 1, column.height()), QColor(0xC3, 0xCF, 0xDE));
  // Footer line.
  p.fillRect(QRectF(w.left(), kFooterTop, w.width(), 1), QColor(0xC3, 0xCF, 0xDE));
  // Caption bar across the whole width; the caption strip paints over its middle.
  PaintCaptionStrip(p, QRectF(w.left(), w.top(), w.width(), kCaptionHeight));
  // The small emblem at the caption's left end, and the big one in the header.
  for (const QRectF& emblem : {QRectF(w.left() + 5, 4, 17, 17), QRectF(w.left() + 30, 38, 70, 70)}) {
    // Antialiased edges may reach a pixel beyond the emblem's square.
    if (exposed.intersects(emblem.adjusted(-2, -2, 2, 2))) PaintEmblem(p, emblem);
  }
  // Window border.
  p.setPen(QPen(kNavy, 1));
  p.setBrush(Qt::NoBrush);
  // The half-unit inset puts the 1-unit pen exactly on the outermost pixels instead of straddling
  // the edge: on a 786-wide window it spans 0 to 786.
  p.drawRect(w.adjusted(0.5, 0.5, -0.5, -0.5));
}

void PaintCaptionStrip(QPainter& p, const QRectF& r) {
  p.fillRect(r, Vertical(r, QColor(0x36, 0x64, 0x96), kNavy));
  // The window's border along the top, then a highlight under it.
  p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), kNavy);
  p.fillRect(QRectF(r.left(), r.top() + 1, r.width(), 1), QColor(0x5A, 0x86, 0xB6));
}

void PaintEmblem(QPainter& p, const QRectF& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(r.topLeft());
  p.scale(r.width() / 100.0, r.height() / 100.0);
  const QPointF c(50, 50);
  // Dial.
  QRadialGradient face(c, 50, QPointF(40, 35));
  // The gradient's focal point (40, 35) lies off its centre, which lightens the upper left. The
  // white face of radius 40 then covers all but a 9-unit rim of the 49 disc.
  face.setColorAt(0, QColor(0x4A, 0x7E, 0xB4));
  face.setColorAt(1, kNavy);
  p.setPen(Qt::NoPen);
  p.setBrush(face);
  p.drawEllipse(c, 49, 49);
  p.setBrush(Qt::white);
  p.drawEllipse(c, 40, 40);
  // Scale: green to orange to red, over 240 degrees.
  struct Band { double from, span; QColor color; };
  // The bands run 210 to 100, 100 to 30 and 30 to minus 30 degrees, 240 in all. With radius 33 and
  // a 9-unit pen, each covers radius 28.5 to 37.5.
  const Band bands[] = {{210, -110, QColor(0x3C, 0xB3, 0x4A)},
                        {100, -70, QColor(0xF5, 0xA6, 0x23)},
                        {30, -60, QColor(0xE2, 0x3D, 0x28)}};
  for (const Band& b : bands) {
    QPen pen(b.color, 9);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawArc(QRectF(17, 17, 66, 66), static_cast<int>(b.from * 16), static_cast<int>(b.span * 16));
  }
  // Ticks.
  p.setPen(QPen(QColor(0x2B, 0x3A, 0x4F), 2.5, Qt::SolidLine, Qt::RoundCap));
  // Nine ticks, every 30 degrees from 210 to minus 30, reach from radius 22 to 26, inside the
  // bands.
  for (int i = 0; i <= 8; ++i) {
    const double a = 210 - i * 30;
    p.drawLine(OnCircle(c, 26, a), OnCircle(c, 22, a));
  }
  // Needle toward the fast end.
  QPainterPath needle;
  // The tip is at radius 34 and 40 degrees, in the orange band. The base points at 130 and minus
  // 50 are 90 degrees either side of it, and the navy hub of radius 7 covers them.
  needle.moveTo(OnCircle(c, 34, 40));
  needle.lineTo(OnCircle(c, 5, 130));
  needle.lineTo(OnCircle(c, 5, -50));
  needle.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kOrange);
  p.drawPath(needle);
  p.setBrush(kNavy);
  p.drawEllipse(c, 7, 7);
  p.restore();
}

void PaintStatusBadge(QPainter& p, const QRectF& r) {
  p.save();
  p.translate(r.topLeft());
  p.scale(r.width() / 65.0, r.height() / 37.0);
  // Speed lines fading in from the left, then a forward chevron.
  const double rows[] = {10, 18.5, 27};
  for (int i = 0; i < 3; ++i) {
    QLinearGradient g(QPointF(2, 0), QPointF(40, 0));
    g.setColorAt(0, QColor(0xF2, 0x7C, 0x00, 0));
    g.setColorAt(1, i == 1 ? kOrange : QColor(0x4A, 0x79, 0xA8));
    p.setPen(QPen(QBrush(g), 4, Qt::SolidLine, Qt::RoundCap));
    const double start = i == 1 ? 4 : 12;
    p.drawLine(QPointF(start, rows[i]), QPointF(40, rows[i]));
  }
  QPainterPath chevron;
  chevron.moveTo(44, 6);
  chevron.lineTo(60, 18.5);
  chevron.lineTo(44, 31);
  p.setPen(QPen(kOrange, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(chevron);
  p.restore();
}

void PaintSettingBadge(QPainter& p, const QRectF& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(r.topLeft());
  p.scale(r.width() / 48.0, r.height() / 48.0);
  const QPointF c(24, 24);
  QPainterPath cog;
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth * 2; ++i) {
    // Here y is added, unlike in OnCircle, so angles run clockwise on screen. The steps start
    // 5.625 degrees before 0 and alternate radius 22 and 18.
    const double a = (i * 180.0 / kTeeth - 11.25 / 2) * M_PI / 180.0;
    const double next = ((i + 1) * 180.0 / kTeeth - 11.25 / 2) * M_PI / 180.0;
    const double radius = i % 2 == 0 ? 22.0 : 18.0;
    const QPointF from(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
    const QPointF to(c.x() + radius * std::cos(next), c.y() + radius * std::sin(next));
    if (i == 0) cog.moveTo(from); else cog.lineTo(from);
    cog.lineTo(to);
  }
  cog.closeSubpath();
  // QPainterPath fills odd-even by default, so this circle becomes a hole.
  cog.addEllipse(c, 11, 11);  // the hole
  p.setPen(Qt::NoPen);
  p.setBrush(kNavy);
  p.drawPath(cog);
  QPen power(kOrange, 2.6, Qt::SolidLine, Qt::RoundCap);
  p.setPen(power);
  p.setBrush(Qt::NoBrush);
  // The ring sweeps 290 degrees from 125 to 55, leaving a 70-degree gap at the top for the bar.
  p.drawArc(QRectF(c.x() - 6.5, c.y() - 6.5, 13, 13), 125 * 16, 290 * 16);
  p.drawLine(QPointF(c.x(), c.y() - 8.5), QPointF(c.x(), c.y() - 1.5));
  p.restore();
}

QIcon EmblemIcon() {
  QIcon icon;
  // Each size is painted afresh on a transparent fill, so the corners outside the round dial stay
  // clear.
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    PaintEmblem(p, QRectF(0, 0, size, size));
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void PaintNavigation(QPainter& p, const QRectF& r, PageId page, bool selected) {
  const QRectF box = r.adjusted(0.5, 1.5, -0.5, -1.5);
  const QColor top = selected ? QColor(0xFF, 0xAE, 0x4A) : QColor(0x4A, 0x79, 0xA8);
  const QColor bottom = selected ? kOrange : QColor(0x2D, 0x5A, 0x86);
  const QColor border = selected ? QColor(0xCF, 0x66, 0x00) : QColor(0x23, 0x4B, 0x73);
  p.setPen(QPen(border, 1));
  p.setBrush(Vertical(box, top, bottom));
  p.drawRoundedRect(box, 5, 5);
  // Gloss along the top edge.
  p.setPen(QPen(QColor(255, 255, 255, selected ? 120 : 70), 1));
  p.drawLine(QPointF(box.left() + 5, box.top() + 1.5), QPointF(box.right() - 5, box.top() + 1.5));
  // The icon is at most 22 units and keeps 5 free above and below: a box 25 high gives a 15-unit
  // icon.
  const double iconSize = std::min(22.0, box.height() - 10);
  PaintPageIcon(p, QRectF(box.left() + 20, box.center().y() - iconSize / 2, iconSize, iconSize), page,
                QColor(255, 255, 255, selected ? 255 : 215));
  if (selected) {  // a chevron toward the page
    p.setPen(IconPen(Qt::white, 2));
    const QPointF tip(box.right() - 12, box.center().y());
    p.drawPolyline(QPolygonF{{tip.x() - 4, tip.y() - 5}, tip, {tip.x() - 4, tip.y() + 5}});
  }
}

// Any picture besides kNormal and kHover paints as pressed. Normal has no fill, so the strip
// beneath shows.
void PaintChromeButton(QPainter& p, const QRectF& r, ChromeButton::Kind kind, int picture) {
  const bool close = kind == ChromeButton::Kind::Close;
  const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
  if (picture != ChromeButton::kNormal) {
    QColor fill;
    if (picture == ChromeButton::kHover) fill = close ? QColor(0xE0, 0x48, 0x48) : QColor(255, 255, 255, 60);
    else fill = close ? QColor(0xB0, 0x2A, 0x2A) : kOrange;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 3, 3);
  }
  p.setPen(IconPen(QColor(255, 255, 255, picture == ChromeButton::kNormal ? 215 : 255), 1.6));
  const QPointF c = box.center();
  if (close) {
    // Half the cross's size is 0.24 of the shorter side: a 20 by 20 rectangle gives a 19-unit box
    // and a cross 9.12 wide.
    const double s = std::min(box.width(), box.height()) * 0.24;
    p.drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() + s));
    p.drawLine(QPointF(c.x() - s, c.y() + s), QPointF(c.x() + s, c.y() - s));
  } else {
    const double s = std::min(box.width(), box.height()) * 0.28;
    const double y = c.y() + s * 0.7;
    p.drawLine(QPointF(c.x() - s, y), QPointF(c.x() + s, y));
  }
}

}  // namespace tarvelo::artwork
