// The command-line tool's text for the terminal: column widths of CJK text, and text from the
// share service that must not steer the terminal.
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

namespace vexa::cli {
namespace {

TEST(TerminalTextTest, WidthsAndPadding) {
  EXPECT_EQ(DisplayWidth("abc"), 3);
  EXPECT_EQ(DisplayWidth("攻击强化"), 8);
  EXPECT_EQ(PadRight("攻击", 6), "攻击  ");
  EXPECT_EQ(PadRight("攻击强化", 6), "攻击强化");
}

TEST(TerminalTextTest, ControlCharactersAreWrittenOut) {
  const struct {
    std::string raw, shown;
  } cases[] = {
      {"http://share/1", "http://share/1"},
      {"http://x/\x1B[2J\x1B]0;owned\x07", "http://x/\\x1B[2J\\x1B]0;owned\\x07"},
      {"a\rb\nc\x7F", "a\\x0Db\\x0Ac\\x7F"},
      {"分享", "分享"},  // UTF-8 stays as it is
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.raw), c.shown);
}

}  // namespace
}  // namespace vexa::cli
