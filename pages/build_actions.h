// What can be done with the build chosen on the matching page, as buttons below its description:
// 复制配装 ("copy"), 收藏配装 ("save"), 复制分享码 ("copyCode") and 分享配装 ("share", through a
// ShareFlow). They are enabled while a build is chosen.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pages/share_flow.h"
#include "store/build.h"

class QPushButton;
class QWidget;

namespace vexa {

class BuildDetailsPanel;
class CMatchDatabase;

class BuildActions : public QObject {
  Q_OBJECT
 public:
  // The build chosen on the page (nothing when none is), and the name of its charm (GBK).
  using Chosen = std::function<std::optional<Build>()>;
  using CharmName = std::function<std::string()>;

  // Adds the buttons below the description of `details`; `configPath` is config.ini.
  BuildActions(CMatchDatabase& db, QWidget* page, BuildDetailsPanel* details,
               const std::string& configPath, Chosen chosen, CharmName charmName);
  ~BuildActions() override;

  // Enables the buttons while a build is chosen (and 分享配装 while no share runs).
  void Update();
  void Copy();
  void Save();
  void CopyCode();
  void Share();

  // Replaces the save dialog: returns false for a dialog not closed with OK.
  std::function<bool(std::string& name, std::string& remark)> SaveDialog;
  ShareFlow& Flow() { return *shareFlow_; }

 private:
  CMatchDatabase& db_;
  QWidget* page_;
  Chosen chosen_;
  CharmName charmName_;
  QPushButton* save_ = nullptr;
  QPushButton* share_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* copyCode_ = nullptr;
  std::unique_ptr<ShareFlow> shareFlow_;
};

}  // namespace vexa
