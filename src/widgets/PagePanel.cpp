/*
 * A page panel placed at the form's page origin and sized in twips, painted as the shared page
 * ground.
 */
#include "widgets/PagePanel.h"

#include <QPainter>

#include "forms/Forms.h"
#include "widgets/PanelPainting.h"
#include "widgets/Twips.h"

namespace tarvelo::widgets {

PagePanel::PagePanel(QWidget* parent, const QString& name, int widthTwips, int heightTwips)
    : QWidget(parent) {
  setObjectName(name);
  setGeometry(TwipsRect(form::kPageLeft, form::kPageTop, widthTwips, heightTwips));
}

void PagePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The whole widget's rectangle; PaintPageGround draws its frame inside it.
  PaintPageGround(painter, QRectF(rect()));
}

}  // namespace tarvelo::widgets
