// Qt's own Chinese texts, so the standard buttons read 确定, 是 and 否.
#pragma once

class QCoreApplication;

namespace vexa {

// Loads Qt's zh_CN translations into `app` (which owns them). False when they are missing.
bool InstallChineseTranslations(QCoreApplication& app);

}  // namespace vexa
