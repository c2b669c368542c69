// The web planner's files as the share service serves them: what is inside the folder, with its
// type and validators, and nothing else whatever the path says.
#include "share/service/static_site.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

namespace vexa::service {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// Names are matched exactly, case included. An absent header gives an empty string, so comparing
// with "" also accepts a header that is not there.
std::string HeaderOf(const SiteReply& reply, const std::string& name) {
  for (const auto& [key, value] : reply.Headers) {
    if (key == name) return value;
  }
  return {};
}

class StaticSiteTest : public ::testing::Test {
 protected:
  // Puts one secret beside the site folder, where ".." would reach it, and one in a separate
  // folder reached by links. Both exist, so a 404 for them comes from the path being refused and
  // not from a missing file.
  void SetUp() override {
    WriteFileBytes(outside_.path() + "secret.js", "secret");
    WriteFileBytes(top_.path() + "secret.html", "secret");
    root_ = top_.path() + "site/";
    ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "sub").c_str(), 0755), 0);
    WriteFileBytes(root_ + "index.html", "<!doctype html>");
    // The length is given because the leading NUL would otherwise end the string at once.
    WriteFileBytes(root_ + "core.wasm", std::string("\0asm", 4));
    // The packed copy is not real gzip: its different bytes show which of the two files a reply
    // was read from.
    WriteFileBytes(root_ + "core.wasm.gz", "packed");
    WriteFileBytes(root_ + "notes.txt", "no kind of the site");
    WriteFileBytes(root_ + "sub/index.html", "sub");
    // Each link is asserted, since a link that was never made would also answer 404 and hide a
    // failure.
    ASSERT_EQ(symlink((outside_.path() + "secret.js").c_str(), (root_ + "away.js").c_str()), 0);
    ASSERT_EQ(symlink((root_ + "index.html").c_str(), (root_ + "here.html").c_str()), 0);
    ASSERT_EQ(symlink(outside_.path().c_str(), (root_ + "elsewhere").c_str()), 0);
  }

  TempDir top_;
  TempDir outside_;
  std::string root_;
};

TEST_F(StaticSiteTest, ServesTheSiteAndNothingOutsideIt) {
  struct Case {
    const char* path;  // as the server hands it on: decoded, without the query
    unsigned status;
    const char* body;
  };
  // A dot segment is refused wherever it leads: "/planner/sub/../index.html" would resolve to a
  // file of the site and still gets 404. The literal with \x01 is split because a hex escape would
  // go on to take the "de" of "dex" as digits.
  const Case cases[] = {
      {"/planner/", 200, "<!doctype html>"},
      {"/planner/index.html", 200, "<!doctype html>"},
      {"/planner/sub/", 200, "sub"},
      {"/planner/here.html", 200, "<!doctype html>"},  // a link that stays inside
      {"/planner", 301, ""},
      {"/planner/../secret.html", 404, ""},
      {"/planner/sub/../../secret.html", 404, ""},
      {"/planner/sub/../index.html", 404, ""},
      {"/planner/./index.html", 404, ""},
      {"/planner//index.html", 404, ""},
      {"/planner/..", 404, ""},
      {"/planner/away.js", 404, ""},              // a link out of the folder
      {"/planner/elsewhere/secret.js", 404, ""},  // through a linked folder
      {"/planner/sub", 404, ""},                  // a folder is no file
      {"/planner/notes.txt", 404, ""},            // not a kind of file the site has
      {"/planner/missing.js", 404, ""},
      {"/planner/index.html\\..\\x.js", 404, ""},
      {"/planner/in\x01"
       "dex.html",
       404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const SiteReply reply = ServeSiteFile(root_, c.path, false, "");
    EXPECT_EQ(reply.Status, c.status);
    EXPECT_EQ(reply.Body, c.body);
    // Expected on redirects and errors too. Browsers isolate a page only when it carries both
    // headers.
    EXPECT_EQ(HeaderOf(reply, "Cross-Origin-Embedder-Policy"), "require-corp");
    EXPECT_EQ(HeaderOf(reply, "Cross-Origin-Opener-Policy"), "same-origin");
  }
  // The trailing slash matters to the browser: without it, relative links in the page would
  // resolve against "/" instead of "/planner/".
  EXPECT_EQ(HeaderOf(ServeSiteFile(root_, "/planner", false, ""), "Location"), "/planner/");
}

// The third argument says whether the client accepts gzip, the fourth is the validator it already
// holds, empty for a first visit.
TEST_F(StaticSiteTest, TypesPackedFilesAndValidators) {
  const SiteReply page = ServeSiteFile(root_, "/planner/", true, "");
  EXPECT_EQ(HeaderOf(page, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(HeaderOf(page, "Content-Encoding"), "");  // no packed copy: the file itself
  EXPECT_EQ(HeaderOf(page, "Cache-Control"), "no-cache");

  const SiteReply raw = ServeSiteFile(root_, "/planner/core.wasm", false, "");
  EXPECT_EQ(HeaderOf(raw, "Content-Type"), "application/wasm");
  EXPECT_EQ(raw.Body, std::string("\0asm", 4));
  const SiteReply packed = ServeSiteFile(root_, "/planner/core.wasm", true, "");
  EXPECT_EQ(HeaderOf(packed, "Content-Encoding"), "gzip");
  // The type stays that of the unpacked file; only Content-Encoding tells the client to unpack it.
  EXPECT_EQ(HeaderOf(packed, "Content-Type"), "application/wasm");
  EXPECT_EQ(packed.Body, "packed");

  const std::string tag = HeaderOf(raw, "ETag");
  ASSERT_FALSE(tag.empty());
  // The tag came from the unpacked reply but is sent with gzip accepted, so both forms have to
  // answer to the same validator.
  const SiteReply unchanged = ServeSiteFile(root_, "/planner/core.wasm", true, tag);
  EXPECT_EQ(unchanged.Status, 304u);
  EXPECT_TRUE(unchanged.Body.empty());
  EXPECT_EQ(ServeSiteFile(root_, "/planner/core.wasm", true, "\"other\"").Status, 200u);
  // A rebuilt file has another validator.
  WriteFileBytes(root_ + "core.wasm", std::string("\0asm\1", 5));
  // The new file is 5 bytes against 4, so the two versions differ in size as well as in content.
  EXPECT_EQ(ServeSiteFile(root_, "/planner/core.wasm", false, tag).Status, 200u);
}

TEST_F(StaticSiteTest, AMissingRootServesNothing) {
  EXPECT_EQ(ServeSiteFile(top_.path() + "gone/", "/planner/", false, "").Status, 404u);
}

}  // namespace
}  // namespace vexa::service
