#include "share/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace vexa {
namespace {

// libcurl's soname on Debian (the OpenSSL build the project compiles against), then the GnuTLS
// build, which has the same interface.
constexpr const char* kSonames[] = {"libcurl.so.4", "libcurl-gnutls.so.4"};

template <typename Function>
bool Bind(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (!function) missing = name;
  return function != nullptr;
}

struct Loaded {
  CurlLibrary Library;
  std::string Error;  // empty when loaded
};

Loaded Load() {
  Loaded loaded;
  void* library = nullptr;
  for (const char* soname : kSonames) {
    library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library) break;
  }
  if (!library) {
    const char* why = dlerror();
    loaded.Error = std::string("the HTTP client library (libcurl.so.4) could not be loaded: ") +
                   (why ? why : "not found");
    return loaded;
  }
  CurlLibrary& c = loaded.Library;
  std::string missing;
  const bool bound = Bind(library, "curl_global_init", c.GlobalInit, missing) &&
                     Bind(library, "curl_easy_init", c.EasyInit, missing) &&
                     Bind(library, "curl_easy_cleanup", c.EasyCleanup, missing) &&
                     Bind(library, "curl_easy_setopt", c.EasySetopt, missing) &&
                     Bind(library, "curl_easy_perform", c.EasyPerform, missing) &&
                     Bind(library, "curl_easy_getinfo", c.EasyGetinfo, missing) &&
                     Bind(library, "curl_easy_strerror", c.EasyStrerror, missing) &&
                     Bind(library, "curl_slist_append", c.SlistAppend, missing) &&
                     Bind(library, "curl_slist_free_all", c.SlistFreeAll, missing) &&
                     Bind(library, "curl_multi_init", c.MultiInit, missing) &&
                     Bind(library, "curl_multi_cleanup", c.MultiCleanup, missing) &&
                     Bind(library, "curl_multi_add_handle", c.MultiAddHandle, missing) &&
                     Bind(library, "curl_multi_remove_handle", c.MultiRemoveHandle, missing) &&
                     Bind(library, "curl_multi_perform", c.MultiPerform, missing) &&
                     Bind(library, "curl_multi_info_read", c.MultiInfoRead, missing) &&
                     Bind(library, "curl_multi_poll", c.MultiPoll, missing);
  if (!bound) {
    loaded.Error = "the HTTP client library has no " + missing + " (too old a libcurl)";
    return loaded;
  }
  if (c.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    loaded.Error = "the HTTP client library could not start";
  }
  return loaded;
}

}  // namespace

const CurlLibrary* LoadCurlLibrary(std::string& error) {
  static const Loaded loaded = Load();  // once, whichever thread asks first
  error = loaded.Error;
  return loaded.Error.empty() ? &loaded.Library : nullptr;
}

}  // namespace vexa
