#include "pages/piece_menu.h"

#include "widgets/qt_text.h"

namespace vexa {

std::unique_ptr<QMenu> MakePieceMenu(QWidget* owner, const PieceDetails& piece,
                                     std::function<void(bool fixed)> addToList, bool canAdd) {
  auto menu = std::make_unique<QMenu>(owner);
  // A menu item holds one line: the texts' own line breaks end items here.
  auto addInfo = [&menu](const QString& text) {
    for (QString line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      menu->addAction(line.trimmed())->setEnabled(false);
    }
  };
  QAction* name = menu->addAction(FromLocal(piece.Name));
  name->setEnabled(false);
  QFont bold = menu->font();
  bold.setBold(true);
  name->setFont(bold);
  menu->addSeparator();
  QAction* toFixed = menu->addAction(QStringLiteral("添加到固定列表"));
  QAction* toExcluded = menu->addAction(QStringLiteral("添加到排除列表"));
  QObject::connect(toFixed, &QAction::triggered, owner, [addToList] { addToList(true); });
  QObject::connect(toExcluded, &QAction::triggered, owner, [addToList] { addToList(false); });
  toFixed->setEnabled(canAdd);
  toExcluded->setEnabled(canAdd);
  menu->addSeparator();
  addInfo(QStringLiteral("详细信息"));
  addInfo(FromLocal(piece.Line1));
  addInfo(FromLocal(piece.Line2));
  menu->addSeparator();
  addInfo(QStringLiteral("技能系统"));
  addInfo(FromLocal(piece.SkillText));
  menu->addSeparator();
  addInfo(QStringLiteral("需要素材"));
  for (const std::string& material : piece.Materials) addInfo(FromLocal(material));
  return menu;
}

}  // namespace vexa
