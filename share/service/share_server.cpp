#include "share/service/share_server.h"

#include <httplib.h>

#include <chrono>
#include <ctime>

#include "share/service/share_pages.h"

namespace vexa::service {
namespace {

constexpr size_t kMaxHeaders = 64;
constexpr int kOverviewCount = 50;
// Any body longer than this is refused with status 413 before it is read (form bodies already
// past kMaxFormBytes).
constexpr size_t kMaxPayload = 64 * 1024;

long long Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A Host header that is a plain host name or address with an optional port.
bool IsPlainHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  for (const char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' || c == '[' ||
                         c == ']';
    if (!allowed) return false;
  }
  return true;
}

void Answer(httplib::Response& response, const std::string& text) {
  response.set_content(text, "text/plain; charset=utf-8");
}

void Html(httplib::Response& response, const std::string& html) {
  response.set_content(html, "text/html; charset=utf-8");
}

}  // namespace

std::string SenderOf(const std::string& mac, const std::string& peer) { return mac + "@" + peer; }

ShareServer::ShareServer(ShareStore& store, ServerOptions options,
                         std::function<void(const std::string&)> log)
    : store_(store),
      options_(std::move(options)),
      log_(std::move(log)),
      server_(std::make_unique<httplib::Server>()) {
  server_->set_payload_max_length(kMaxPayload);
  server_->set_read_timeout(options_.TimeoutSeconds, 0);
  server_->set_write_timeout(options_.TimeoutSeconds, 0);
  server_->set_keep_alive_max_count(20);
  server_->set_keep_alive_timeout(options_.TimeoutSeconds);
  Route();
}

ShareServer::~ShareServer() { Stop(); }

std::string ShareServer::RootFor(const std::string& hostHeader) const {
  if (!options_.PublicRoot.empty()) return options_.PublicRoot;
  if (IsPlainHost(hostHeader)) return "http://" + hostHeader;
  return "http://" + options_.Bind + ":" + std::to_string(port_);
}

void ShareServer::Route() {
  server_->set_pre_routing_handler(
      [](const httplib::Request& request, httplib::Response& response) {
        if (request.headers.size() <= kMaxHeaders)
          return httplib::Server::HandlerResponse::Unhandled;
        response.status = 431;
        Answer(response, "too many headers");
        return httplib::Server::HandlerResponse::Handled;
      });

  server_->Post("/talq/vexashare.php", [this](const httplib::Request& request,
                                              httplib::Response& response) {
    std::string error;
    const auto build = ParseShareForm(request.body, error);
    if (!build) {
      Answer(response, "-1");
      response.set_header("X-Share-Refusal", error);
      return;
    }
    const long long id = store_.Add(*build, SenderOf(build->HardwareAddress, request.remote_addr),
                                    Now(), options_.Rate, error);
    if (id < 0) {
      response.status = 500;
      Answer(response, "-1");
      response.set_header("X-Share-Refusal", "storage: " + error);
    } else if (id == 0) {
      Answer(response, "-2");
      response.set_header("X-Share-Refusal", "too many shares within a minute");
    } else {
      Answer(response, RootFor(request.get_header_value("Host")) + BuildPagePath(id));
    }
  });

  server_->Get("/talq/index.php",
               [this](const httplib::Request& request, httplib::Response& response) {
                 const std::string route = request.get_param_value("r");
                 const std::string root = RootFor(request.get_header_value("Host"));
                 if (route == "peizhuang/mini") {
                   Html(response, OverviewPage(store_.Latest(kOverviewCount), root));
                   return;
                 }
                 if (route == "peizhuang/view") {
                   const std::string idText = request.get_param_value("id");
                   long long id = 0;
                   bool numeric = !idText.empty() && idText.size() <= 18;
                   for (const char c : idText) numeric = numeric && c >= '0' && c <= '9';
                   if (numeric) id = std::stoll(idText);
                   if (const auto share = numeric ? store_.Find(id) : std::nullopt) {
                     Html(response, BuildPage(*share, root));
                     return;
                   }
                 }
                 response.status = 404;
                 Html(response, NotFoundPage());
               });

  server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    if (!log_) return;
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &parts);
    std::string line = std::string(when) + " " + request.remote_addr + " " + request.method + " " +
                       request.path + " " + std::to_string(response.status) + " " +
                       std::to_string(request.body.size()) + "B";
    const std::string refusal = response.get_header_value("X-Share-Refusal");
    if (!refusal.empty()) line += " refused: " + refusal;
    log_(line);
  });
}

int ShareServer::Bind(std::string& error) {
  if (options_.Port == 0) {
    port_ = server_->bind_to_any_port(options_.Bind);
  } else {
    port_ = server_->bind_to_port(options_.Bind, options_.Port) ? options_.Port : -1;
  }
  if (port_ < 0) {
    error = "cannot listen on " + options_.Bind + ":" + std::to_string(options_.Port);
  }
  return port_;
}

void ShareServer::Serve() { server_->listen_after_bind(); }

void ShareServer::ServeInBackground() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

void ShareServer::Stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace vexa::service
