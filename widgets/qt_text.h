// The widget edge: system texts (GBK) become QString here and nowhere earlier.
#pragma once

#include <QString>
#include <string>

namespace vexa {

// A GBK text of the system as a QString.
QString FromLocal(const std::string& gbk);
// A QString typed by the player as a GBK text of the system.
std::string ToLocalText(const QString& text);
// "\r\n" line breaks of the system as the widgets' own.
QString FromLocalLines(const std::string& gbk);

}  // namespace vexa
