/*
 * Turns stored shares into complete HTML documents, built as strings with no I/O and no state kept
 * between calls. The public page functions assemble a body fragment and hand it to Page, which
 * adds the head, the style and the closing tags. Escaping happens once per text, at the point
 * where it enters the markup: fragments arrive at Page already escaped, while titles arrive raw.
 * Link builders return paths starting with a slash, and the page functions put the root in front
 * and escape the joined address for its attribute.
 */
#include "share/service/share_pages.h"

#include <cctype>
#include <ctime>

namespace vexa::service {
namespace {

// Indexed by the same part number as PieceNames in BuildPage, so reordering the labels would put
// pieces under the wrong heading.
const char* const kPartLabels[5] = {"头部", "身体", "腕部", "腰部", "腿部"};

// Pages read on phones as well as on desktops: the width of the device, text that wraps (also
// a long name without spaces), tables as wide as the page.
constexpr const char* kStyle =
    "body{font-family:\"Noto Sans CJK SC\",\"Microsoft YaHei\",sans-serif;max-width:48rem;"
    "margin:0 auto;padding:0 .75rem;line-height:1.5;overflow-wrap:anywhere}"
    "table{border-collapse:collapse;width:100%}"
    "td{border:1px solid #999;padding:.25rem .5rem;vertical-align:top}"
    "td:first-child{white-space:nowrap;width:4em}";

// Only `title` is escaped here; `content` goes in as markup, so a caller must have escaped any
// stored text within it.
std::string Page(const std::string& title, const std::string& content) {
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<style>" +
         std::string(kStyle) + "</style><title>" + EscapeHtml(title) + "</title></head><body>\n" +
         content + "</body></html>\n";
}

// Seconds since the Unix epoch as UTC text to the minute: 0 gives "1970-01-01 00:00 UTC".
std::string When(long long seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
  return text;
}

// A text of "a;b;c;" as one line per item.
std::string Items(const std::string& list) {
  std::string html;
  size_t start = 0;
  // Empty items are skipped but still move `start` on: "a;;b" yields "a" at 0, nothing at 2, and
  // leaves "b" from 3 for the check after the loop.
  for (size_t end = list.find(';'); end != std::string::npos; end = list.find(';', start)) {
    if (end > start) html += "<li>" + EscapeHtml(list.substr(start, end - start)) + "</li>";
    start = end + 1;
  }
  // The last item needs no closing semicolon; after "a;b;" `start` equals the size and nothing is
  // added.
  if (start < list.size()) html += "<li>" + EscapeHtml(list.substr(start)) + "</li>";
  return "<ul>" + html + "</ul>\n";
}

}  // namespace

// Both kinds of quote are replaced, so the result fits attribute values as well as element text.
// Bytes of multi-byte UTF-8 characters take the default branch unchanged. Escaping twice would
// show: "&" becomes "&amp;" and then "&amp;amp;".
std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string BuildPagePath(long long id) {
  return "/talq/index.php?r=peizhuang/view&id=" + std::to_string(id);
}

std::string OverviewPage(const std::vector<StoredShare>& shares, const std::string& root) {
  std::string content = "<h2>玩家分享的配装</h2>\n";
  if (shares.empty()) content += "<p>还没有人分享配装。</p>\n";
  for (const StoredShare& share : shares) {
    const SharedBuild& b = share.Build;
    content += "<p><a href=\"" + EscapeHtml(root + BuildPagePath(share.Id)) + "\">" +
               EscapeHtml(b.Remark) + "</a><br>" + EscapeHtml(b.Author) + " · " +
               EscapeHtml(When(share.Created)) + "<br>";
    for (int part = 0; part < 5; ++part) {
      content += (part ? " / " : "") + EscapeHtml(b.PieceNames[part]);
    }
    content += "</p>\n";
  }
  return Page("玩家分享", content);
}

// The result is a plain address with bare "&" separators, so it still needs EscapeHtml before it
// goes into an href.
std::string PlannerLinkOf(const SharedBuild& build) {
  // Every byte but the unreserved ones percent-encoded, so that the value reads back whole.
  const auto encode = [](const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
      // Unsigned first: a negative char would be undefined for isalnum and would index kHex out of
      // range. Byte 0xE5 gives "%E5", from kHex[14] and kHex[5].
      const auto byte = static_cast<unsigned char>(c);
      if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
        out += c;
      } else {
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
      }
    }
    return out;
  };
  std::string pieces;
  for (int part = 0; part < 5; ++part) {
    // The ids keep their part order, comma-separated with no trailing comma, such as "1,2,3,4,5".
    pieces += (part ? "," : "") + std::to_string(build.PieceIds[static_cast<size_t>(part)]);
  }
  return "/planner/?shared=1&pieces=" + pieces +
         "&weapon-slots=" + std::to_string(build.WeaponSlots) + "&charm=" + encode(build.Charm) +
         "&decorations=" + encode(build.Decorations) + "&name=" + encode(build.Remark);
}

std::string BuildPage(const StoredShare& share, const std::string& root, bool plannerLink) {
  const SharedBuild& b = share.Build;
  std::string content = "<h2>" + EscapeHtml(b.Remark) + "</h2>\n<p>作者：" + EscapeHtml(b.Author) +
                        " · " + EscapeHtml(When(share.Created)) + " · 武器孔：" +
                        std::to_string(b.WeaponSlots) + "</p>\n<table>";
  for (int part = 0; part < 5; ++part) {
    content += std::string("<tr><td>") + kPartLabels[part] + "</td><td>" +
               EscapeHtml(b.PieceNames[part]) + "</td></tr>";
  }
  content += "<tr><td>守护石</td><td>" + EscapeHtml(b.Charm) + "</td></tr>";
  content += "<tr><td>装饰品</td><td>" + EscapeHtml(b.Decorations) + "</td></tr></table>\n";
  content += "<h3>技能点数</h3>\n" + Items(b.SkillPoints);
  content += "<h3>发动技能</h3>\n" + Items(b.Skills);
  content += "<h3>需要素材</h3>\n" + Items(b.Materials);
  content += "<h3>属性</h3>\n<p>" + EscapeHtml(b.Attributes) + "</p>\n";
  content += "<p>";
  if (plannerLink) {
    // Two encodings stack here: percent-encoding keeps an "&" inside a value from splitting the
    // query, and EscapeHtml then turns the separators into "&amp;", which the browser reads back
    // as "&".
    content += "<a href=\"" + EscapeHtml(root + PlannerLinkOf(b)) + "\">在配装器中打开</a> · ";
  }
  content += "<a href=\"" + EscapeHtml(root + "/talq/index.php?r=peizhuang/mini") +
             "\">全部分享</a></p>\n";
  // The remark is passed raw because Page escapes the title itself.
  return Page(b.Remark, content);
}

std::string NotFoundPage() { return Page("未找到", "<p>没有这个配装。</p>\n"); }

std::string UnavailablePage() {
  return Page("暂时不可用", "<p>分享服务暂时连不上它的数据库，请稍后再试。</p>\n");
}

}  // namespace vexa::service
