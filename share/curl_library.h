// libcurl, loaded the first time a share is posted rather than linked: a program that never
// shares (most commands of the command line) starts without it and the thirty libraries it
// brings along. The functions the share client calls, by the libcurl's own types.
#pragma once

#include <curl/curl.h>

#include <string>

namespace vexa {

struct CurlLibrary {
  decltype(&curl_global_init) GlobalInit = nullptr;
  decltype(&curl_easy_init) EasyInit = nullptr;
  decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
  decltype(&curl_easy_setopt) EasySetopt = nullptr;
  decltype(&curl_easy_perform) EasyPerform = nullptr;
  decltype(&curl_easy_getinfo) EasyGetinfo = nullptr;
  decltype(&curl_easy_strerror) EasyStrerror = nullptr;
  decltype(&curl_slist_append) SlistAppend = nullptr;
  decltype(&curl_slist_free_all) SlistFreeAll = nullptr;
  decltype(&curl_multi_init) MultiInit = nullptr;
  decltype(&curl_multi_cleanup) MultiCleanup = nullptr;
  decltype(&curl_multi_add_handle) MultiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) MultiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) MultiPerform = nullptr;
  decltype(&curl_multi_info_read) MultiInfoRead = nullptr;
  decltype(&curl_multi_poll) MultiPoll = nullptr;
};

// The library, loaded and initialised once (any thread; later calls wait for the first); null
// when it cannot be, with `error` saying why. It stays loaded until the process ends.
const CurlLibrary* LoadCurlLibrary(std::string& error);

}  // namespace vexa
