/*
 * Draws a border with an optional fill over its own rectangle as a named child widget, and lets
 * every mouse event pass through to the widgets beneath.
 */
#include "widgets/Shape.h"

#include <QPainter>

#include "widgets/PanelPainting.h"

namespace tarvelo::widgets {

Shape::Shape(QWidget* parent, const QString& name, const QRect& rect, const QColor& border,
             std::optional<QColor> fill)
    : QWidget(parent), border_(border), fill_(fill) {
  setObjectName(name);
  setGeometry(rect);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintShape(p, rect(), border_, fill_);
}

}  // namespace tarvelo::widgets
