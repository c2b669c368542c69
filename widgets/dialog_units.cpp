/*
 * Turns dialog units into pixels by one scale, read from a widget's horizontal density and used in
 * both directions.
 */
#include "widgets/dialog_units.h"

#include <QWidget>
#include <cmath>

namespace vexa {
namespace {

constexpr double kBaseX = 6.0;
constexpr double kBaseY = 13.0;

double Scale(const QWidget* reference) {
  // Without a reference the density counts as 96, which gives scale 1.
  const double dpi = reference ? reference->logicalDpiX() : 96.0;
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

int Across(double units, double scale) {
  // Halves round away from zero: 3 units at scale 1 make 4.5, so 5 pixels.
  return static_cast<int>(std::lround(units * kBaseX * scale / 4.0));
}
int Down(double units, double scale) {
  return static_cast<int>(std::lround(units * kBaseY * scale / 8.0));
}

}  // namespace

QRect DialogRect(const QWidget* reference, int x, int y, int width, int height) {
  const double s = Scale(reference);
  return QRect(Across(x, s), Down(y, s), Across(width, s), Down(height, s));
}

QSize DialogSize(const QWidget* reference, int width, int height) {
  const double s = Scale(reference);
  return QSize(Across(width, s), Down(height, s));
}

void PlaceInDialogUnits(QWidget* widget, int x, int y, int width, int height) {
  // The widget is its own density reference, so it must not be null here.
  widget->setGeometry(DialogRect(widget, x, y, width, height));
}

}  // namespace vexa
