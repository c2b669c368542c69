/*
 * Converts between the local encoding and QString, passing through UTF-8 both ways.
 */
#include "widgets/qt_text.h"

#include "store/encoding.h"

namespace vexa {

QString FromLocal(const std::string& gbk) { return QString::fromStdString(ToUtf8(gbk)); }

std::string ToLocalText(const QString& text) { return ToLocal(text.toStdString()); }

QString FromLocalLines(const std::string& gbk) {
  QString text = FromLocal(gbk);
  // Only the pair is replaced; a lone "\r" stays.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace vexa
