/*
 * Paint routines shared by the page panels and shapes.
 */
#include "widgets/PanelPainting.h"

#include <QPainter>

namespace tarvelo::widgets {

void PaintPageGround(QPainter& p, const QRectF& panel) {
  // Inset by half a pixel so the one-pixel pen falls on whole pixels and is not clipped.
  const QRectF box = panel.adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QColor(0xC6, 0xD2, 0xE0));
  p.setBrush(Qt::white);
  p.drawRoundedRect(box, 4, 4);
}

void PaintShape(QPainter& p, const QRect& rect, const QColor& border, const std::optional<QColor>& fill) {
  if (fill) p.fillRect(rect, *fill);
  p.setPen(border);
  p.setBrush(Qt::NoBrush);
  // Shrunk by one so the right and bottom edges stay inside rect.
  p.drawRect(rect.adjusted(0, 0, -1, -1));
}

}  // namespace tarvelo::widgets
