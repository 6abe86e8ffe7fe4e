// Draws the application icon: the background rectangle of a box in the middle, its four edges
// running out to the corners, floor and ceiling shaded, at the size asked for.
#include "app/icons.h"

#include <QPainter>
#include <QPolygonF>

namespace vorn {

namespace {

QPixmap drawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  const QPointF outer[4] = {{0.5, 0.5}, {s - 0.5, 0.5}, {s - 0.5, s - 0.5}, {0.5, s - 0.5}};
  const QPointF inner[4] = {{s * 0.34, s * 0.30}, {s * 0.66, s * 0.30}, {s * 0.66, s * 0.62},
                            {s * 0.34, s * 0.62}};
  const QColor faces[4] = {QColor(70, 90, 150), QColor(150, 120, 90), QColor(110, 80, 60),
                           QColor(150, 120, 90)};  // ceiling, right wall, floor, left wall
  for (int i = 0; i < 4; ++i) {
    QPolygonF face;
    face << outer[i] << outer[(i + 1) % 4] << inner[(i + 1) % 4] << inner[i];
    painter.setPen(Qt::NoPen);
    painter.setBrush(faces[i]);
    painter.drawPolygon(face);
  }
  painter.setBrush(QColor(220, 210, 170));
  painter.setPen(QPen(Qt::black, s / 32.0));
  painter.drawPolygon(inner, 4);
  for (int i = 0; i < 4; ++i) painter.drawLine(outer[i], inner[i]);
  return pixmap;
}

}  // namespace

QPixmap largeIcon() { return drawIcon(32); }

QPixmap smallIcon() { return drawIcon(16); }

QIcon applicationIcon() {
  QIcon icon;
  icon.addPixmap(largeIcon());
  icon.addPixmap(smallIcon());
  return icon;
}

}  // namespace vorn
