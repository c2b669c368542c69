// Places controls the way the window templates give them, in dialog units.
//
// A dialog unit is a quarter of the average character width across and an eighth of the
// character height down. The templates were laid out for a font with 6 by 13 pixel base units
// at 96 dots per inch; the same units are used here, scaled to the screen's density, so the
// arrangement and the proportions of every window are the templates' own.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace vexa {

QRect DialogRect(const QWidget* reference, int x, int y, int width, int height);
QSize DialogSize(const QWidget* reference, int width, int height);
// Places `widget` at (x, y, width, height) dialog units of its parent.
void PlaceInDialogUnits(QWidget* widget, int x, int y, int width, int height);

}  // namespace vexa
