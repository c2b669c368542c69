/*
 * Connects the CSV code to the disk and the database. Export reads the charms, builds the whole
 * text and only then replaces the file. Import reads the file and the owned charms, checks one
 * against the other, and stores only after the whole check has passed. A failing step returns at
 * once with Done still false.
 */
#include "transfer/charm_transfer.h"

#include <algorithm>

#include "store/file_read.h"
#include "store/file_replace.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "transfer/charm_file.h"

namespace vexa {

CharmTransfer ExportCharms(CMatchDatabase& db, const std::string& path) {
  CharmTransfer transfer;
  std::vector<StoredCharm> charms;
  if (db.ReadCharms(charms) != 0) {
    transfer.Message = "读取守护石失败，没有导出";
    transfer.StoreFailed = true;
    return transfer;
  }
  const CharmFileExport file = WriteCharmFile(db.Catalogue(), charms);
  if (const Status written = ReplaceFile(path, file.Text); !written.IsOk()) {
    transfer.Message = "无法写入文件（" + written.Message() + "），没有导出";
    return transfer;
  }
  transfer.Done = true;
  transfer.Charms = file.Written;
  transfer.Message = "已导出" + std::to_string(file.Written) + "个守护石";
  // Charms that could not be named do not make the export fail; Done stays true and the message
  // lists them.
  if (!file.Unnamed.empty()) {
    transfer.Message += "；" + std::to_string(file.Unnamed.size()) +
                        "个守护石的等级或技能系统在数据中不存在，没有导出：";
    for (size_t i = 0; i < file.Unnamed.size(); ++i) {
      transfer.Message += (i ? "、" : "") + file.Unnamed[i];
    }
  }
  return transfer;
}

CharmTransfer ImportCharms(CMatchDatabase& db, const std::string& path, bool dryRun) {
  CharmTransfer transfer;
  Result<std::string> read = ReadWholeFile(path, kMaxCharmFileBytes);
  if (!read.IsOk()) {
    transfer.Message = "无法读取文件（" + read.Message() + "），没有导入";
    return transfer;
  }
  // This string must outlive the check, which takes it as a view.
  const std::string text = std::move(read).Value();
  std::vector<StoredCharm> owned;
  if (db.ReadCharms(owned) != 0) {
    transfer.Message = "读取守护石失败，没有导入";
    transfer.StoreFailed = true;
    return transfer;
  }
  const CharmFileCheck check = CheckCharmFile(db.Catalogue(), text, owned);
  if (!check.Error.empty()) {
    transfer.Message = check.Error + "。没有导入任何守护石";
    return transfer;
  }
  // A dry run goes through every check above and stops short of the store. A file with nothing new
  // also skips the call and still counts as done.
  if (!dryRun && !check.New.empty() && db.AddDefStones(check.New) != 0) {
    transfer.Message = "保存失败，没有导入任何守护石";
    transfer.StoreFailed = true;
    return transfer;
  }
  transfer.Done = true;
  transfer.Charms = static_cast<int>(check.New.size());
  transfer.AlreadyOwned = check.AlreadyOwned;
  transfer.Message =
      (dryRun ? "可以导入" : "导入了") + std::to_string(transfer.Charms) + "个守护石";
  if (check.AlreadyOwned > 0) {
    transfer.Message += "，跳过了" + std::to_string(check.AlreadyOwned) + "个已有的守护石";
  }
  // `owned` was read before the import, so this tells whether a charm was in use beforehand. The
  // check allows one marked line at most, so the loop adds no more than one sentence.
  const bool anyInUse =
      std::any_of(owned.begin(), owned.end(), [](const StoredCharm& c) { return c.InUse; });
  for (const ImportedCharm& charm : check.New) {
    if (!charm.InUse) continue;
    transfer.Message +=
        anyInUse ? "；“" + charm.Texts.Name + "”标为使用中，但已有守护石在使用中，没有改变"
                 : "；“" + charm.Texts.Name + "”" + (dryRun ? "将" : "已") + "设为使用中";
  }
  if (dryRun) transfer.Message += "（试运行，没有保存）";
  return transfer;
}

}  // namespace vexa
