#include "pages/piece_menu.h"

#include <QLabel>
#include <QStyle>
#include <QWidgetAction>

#include "widgets/qt_text.h"

namespace vexa {

std::unique_ptr<QMenu> MakePieceMenu(QWidget* owner, const PieceDetails& piece,
                                     std::function<void(bool fixed)> addToList, bool canAdd,
                                     std::function<void()> excludeSeries) {
  auto menu = std::make_unique<QMenu>(owner);
  // A menu item holds one line: the texts' own line breaks end items here. The lines are labels
  // in the menu's own text colour (a disabled item would be drawn grey and hard to read); they
  // do nothing when chosen. The action keeps the text, for the keyboard and for tests.
  const int indent = menu->style()->pixelMetric(QStyle::PM_SmallIconSize) + 8;
  auto addLine = [&menu, indent](const QString& line, bool heading) {
    auto* label = new QLabel(line, menu.get());
    label->setContentsMargins(indent, 2, 12, 2);
    if (heading) {
      QFont font = label->font();
      font.setBold(true);
      label->setFont(font);
    }
    auto* action = new QWidgetAction(menu.get());
    action->setDefaultWidget(label);
    action->setText(line);
    menu->addAction(action);
  };
  auto addInfo = [&addLine](const QString& text, bool heading = false) {
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      addLine(line.trimmed(), heading);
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
  if (excludeSeries) {
    QAction* series = menu->addAction(QStringLiteral("排除所有同系列装备"));
    QObject::connect(series, &QAction::triggered, owner, [excludeSeries] { excludeSeries(); });
    series->setEnabled(canAdd);
  }
  menu->addSeparator();
  addInfo(QStringLiteral("详细信息"), true);
  addInfo(FromLocal(piece.Line1));
  addInfo(FromLocal(piece.Line2));
  menu->addSeparator();
  addInfo(QStringLiteral("技能系统"), true);
  addInfo(FromLocal(piece.SkillText));
  menu->addSeparator();
  addInfo(QStringLiteral("需要素材"), true);
  for (const std::string& material : piece.Materials) addInfo(FromLocal(material));
  return menu;
}

}  // namespace vexa
