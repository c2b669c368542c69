// Gives a new widget the object name by which tests and tools find it, where it is made.
#pragma once

#include <QLatin1String>

namespace vexa {

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace vexa
