// The share service's pages in a real browser (headless Chromium): the overview and a build
// page render, what players typed shows as text (never as markup or script), and the pages fit
// a phone's width (360 px) as well as a desktop's. A small proxy of the test's own adds a
// script that measures the laid-out page and writes what it found into the DOM that Chromium
// prints. Pictures of both pages at both widths are left in VEXA_SCREENSHOT_DIR.
// Compiled as UTF-8, as the service's pages are.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "share/service/share_server.h"
#include "share/service/sqlite_share_store.h"
#include "test_support.h"

namespace vexa::service {
namespace {

// What the proxy adds before </body>: whether the page is no wider than the window, how many
// scripts and bold elements the page holds (the player's own markup must be neither).
constexpr const char* kMeasure =
    "<script>document.body.setAttribute('data-fits',"
    "String(document.documentElement.scrollWidth<=window.innerWidth));"
    "document.body.setAttribute('data-scripts',String(document.scripts.length));"
    "document.body.setAttribute('data-bold',String(document.querySelectorAll('b').length));"
    "</script>";

std::string Chromium(const std::string& arguments) {
  const std::string command =
      "chromium --headless --no-sandbox --disable-gpu "
      "--hide-scrollbars --virtual-time-budget=3000 " +
      arguments + " 2>/dev/null";
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

TEST(SharePagesBrowserTest, PagesRenderEscapedAndFitAPhoneAndADesktop) {
  ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0)
      << "Chromium is missing (Debian package chromium)";
  test::TempDir dir;
  SqliteShareStore store(dir.path() + "shares.db");
  ServerOptions options;
  options.Port = 0;
  ShareServer server(store, options, [](const std::string&) {});
  std::string error;
  const int port = server.Bind(error);
  ASSERT_GT(port, 0) << error;

  // What a mischievous player typed: markup and script in the remark and the author, and a
  // piece name with no place to break.
  const std::string form =
      "remark=%3Cscript%3Edocument.title%3D%27x%27%3C%2Fscript%3E%3Cb%3E%E7%B2%97%3C%2Fb%3E&"
      "author_name=%3Cb%3Eauthor%3C%2Fb%3E&weapon_slot_num=2&head_id=1&"
      "head_name=%E9%9B%B7%E7%8B%BC%E5%A4%B4%E7%9B%94%E9%9B%B7%E7%8B%BC%E5%A4%B4%E7%9B%94%E9%9B%B7"
      "%E7%8B%BC%E5%A4%B4%E7%9B%94%E9%9B%B7%E7%8B%BC%E5%A4%B4%E7%9B%94%E9%9B%B7%E7%8B%BC%E5%A4%B4"
      "%E7%9B%94WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW&body_id=5&body_name=%E7%94%B2&arm_id=0&"
      "arm_name=x&wst_id=0&wst_name=x&leg_id=0&leg_name=x&stone_str=%E6%97%A0&deco_str=x&"
      "skill_point_str=%E6%94%BB%E5%87%BB%3A12%3B&skill_str=&cailiao_str=&other_attribute=x&"
      "mac=AA-BB-CC-DD-EE-FF\r\n";
  httplib::Client service("127.0.0.1", port);
  auto posted = service.Post("/talq/vexashare.php", form, "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted && posted->status == 200);
  ASSERT_NE(posted->body.find("id=1"), std::string::npos) << posted->body;

  httplib::Server proxy;
  proxy.Get("/page", [port](const httplib::Request& request, httplib::Response& response) {
    httplib::Client upstream("127.0.0.1", port);
    auto page = upstream.Get(request.get_param_value("path").c_str());
    std::string body = page ? page->body : std::string();
    const size_t end = body.rfind("</body>");
    if (end != std::string::npos) body.insert(end, kMeasure);
    response.set_content(body, "text/html; charset=utf-8");
  });
  const int proxyPort = proxy.bind_to_any_port("127.0.0.1");
  std::thread serving([&proxy] { proxy.listen_after_bind(); });
  while (!proxy.is_running()) usleep(1000);

  const std::string pictures = VEXA_SCREENSHOT_DIR;
  std::filesystem::create_directories(pictures);
  const struct {
    const char* name;
    const char* path;
  } pages[] = {{"overview", "%2Ftalq%2Findex.php%3Fr%3Dpeizhuang%2Fmini"},
               {"build", "%2Ftalq%2Findex.php%3Fr%3Dpeizhuang%2Fview%26id%3D1"}};
  for (const auto& page : pages) {
    for (int width : {360, 1280}) {
      const std::string address =
          "'http://127.0.0.1:" + std::to_string(proxyPort) + "/page?path=" + page.path + "'";
      const std::string size = "--window-size=" + std::to_string(width) + ",900 ";
      const std::string dom = Chromium(size + "--dump-dom " + address);
      SCOPED_TRACE(std::string(page.name) + " at " + std::to_string(width) + " px");
      EXPECT_NE(dom.find("data-fits=\"true\""), std::string::npos) << dom;
      EXPECT_NE(dom.find("data-scripts=\"1\""), std::string::npos) << dom;  // ours alone
      EXPECT_NE(dom.find("data-bold=\"0\""), std::string::npos) << dom;
      EXPECT_NE(dom.find("&lt;script&gt;document.title='x'&lt;/script&gt;&lt;b&gt;粗&lt;/b&gt;"),
                std::string::npos)
          << dom;
      const std::string picture =
          pictures + "/service-" + page.name + "-" + std::to_string(width) + ".png";
      std::filesystem::remove(picture);
      Chromium(size + "--screenshot=" + picture + " " + address);
      EXPECT_GT(std::filesystem::exists(picture) ? std::filesystem::file_size(picture) : 0u, 1000u);
    }
  }
  proxy.stop();
  serving.join();
  server.Stop();
}

}  // namespace
}  // namespace vexa::service
