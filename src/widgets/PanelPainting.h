#pragma once

#include <QColor>
#include <QRect>
#include <optional>

class QPainter;

namespace tarvelo::widgets {

// What a page panel and a shape paint, apart from their widgets: the pictures
// of the Windows program are drawn from the same code at build time.

// A page's ground: white, in a rounded frame of light blue-grey. The painter
// antialiases, as the panel's does.
void PaintPageGround(QPainter& p, const QRectF& panel);
// A shape: its fill, if it has one, and a one-pixel border inside rect.
void PaintShape(QPainter& p, const QRect& rect, const QColor& border, const std::optional<QColor>& fill);

}  // namespace tarvelo::widgets
