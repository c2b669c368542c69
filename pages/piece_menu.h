// The pop-up menu of a right-clicked armour piece, shared by the pages that list armour: the
// piece's name (disabled, bold), "添加到固定列表" and "添加到排除列表", then its details as
// disabled items.
#pragma once

#include <QMenu>
#include <functional>
#include <memory>

#include "views/piece_texts.h"

namespace vexa {

// `addToList` runs with true for the fixed list and false for the excluded list; without
// `canAdd` (a piece the catalogue lacks, "任意") the two commands are disabled. With
// `excludeSeries` the menu also offers "排除所有同系列装备".
std::unique_ptr<QMenu> MakePieceMenu(QWidget* owner, const PieceDetails& piece,
                                     std::function<void(bool fixed)> addToList, bool canAdd = true,
                                     std::function<void()> excludeSeries = {});

}  // namespace vexa
