// A page whose own content comes in a later version: it shows a short notice and keeps the
// refresh and close hooks the main window calls on every page.
#pragma once

#include <QWidget>

namespace vexa {

class PlaceholderPage : public QWidget {
  Q_OBJECT
 public:
  explicit PlaceholderPage(const QString& notice, QWidget* parent = nullptr);
  void Refresh() { ++refreshCount_; }
  void CloseRequest() {}
  int RefreshCount() const { return refreshCount_; }

 private:
  int refreshCount_ = 0;
};

}  // namespace vexa
