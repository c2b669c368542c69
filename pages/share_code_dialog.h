// CImportCodeDlg (导入分享码): the player pastes a share code; the dialog shows the build it
// carries (skill totals and description, as the favourites page shows a saved build) or why
// the code cannot be read, and 保存 saves it as a new saved build.
//
// Beside the description, what it takes to make the build (weapon slots, charm, decorations
// with their body marks).
//
// Controls by object name: code, codeState, totals, needs, description, saveCode, cancelCode.
#pragma once

#include <QDialog>
#include <optional>

#include "transfer/share_code.h"
#include "views/saved_builds.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexa {

class BuildDetailsPanel;
class CMatchDatabase;

class CImportCodeDlg : public QDialog {
  Q_OBJECT
 public:
  // `initial`: a text to start with (what the clipboard holds when it looks like a code).
  CImportCodeDlg(CMatchDatabase& db, const QString& initial, QWidget* parent = nullptr);

  // The build the code in the field carries; nothing while it cannot be read.
  const std::optional<CodedBuild>& Build() const { return build_; }
  // "保存": saves the build and closes with Accepted; a failed save has reported itself.
  void Save();

 private:
  void ReadCode();

  CMatchDatabase& db_;
  std::optional<CodedBuild> build_;
  SavedBuild shown_;  // what the details refer to
  QLineEdit* code_ = nullptr;
  QLabel* state_ = nullptr;
  BuildDetailsPanel* details_ = nullptr;
  QPushButton* save_ = nullptr;
};

// The share code of `build` on the clipboard, with a short note beside `near` that says so;
// when the build cannot be put in a code, the player is told why.
void CopyShareCode(const CodedBuild& build, QWidget* near);
// The same for a saved build.
void CopyShareCode(const SavedBuildRow& row, QWidget* near);

}  // namespace vexa
