#pragma once
// libcurl opened at run time (engine/system/SharedLibrary.h), shared by the HTTP
// clients of the desktop build: a game that sends nothing never maps it, nor the
// two dozen libraries it brings.
#include <curl/curl.h>

#include <atomic>
#include <string>

#include "engine/system/SharedLibrary.h"

namespace engine {

struct Curl {
  explicit Curl(const std::string& soname);
  SharedLibrary library;
  decltype(&curl_global_init) global_init;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

// One per soname for the process; null (and one line in the log, under `who`)
// when the library or one of its functions is missing.
const Curl* openCurl(const std::string& soname, const std::string& who);

// How one transfer ended.
struct CurlResult {
  bool aborted = false;  // `stop` was set while it ran
  CURLcode code = CURLE_OK;
  long status = 0;  // the HTTP status when code is CURLE_OK
};

// Runs one prepared easy handle on `multi` to its end, waking every 500 ms (or at
// multi_wakeup) to look at `stop`. The handle is added and removed here.
CurlResult curlPerform(const Curl& curl, CURLM* multi, CURL* easy, const std::atomic<bool>& stop);

}  // namespace engine
