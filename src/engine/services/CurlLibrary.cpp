/*
 * Loads libcurl at run time and runs single transfers through it. openCurl keeps one function
 * table per library name behind a mutex and hands out a pointer that stays good for the rest of
 * the process. A client makes its multi and easy handles from that table and passes them to
 * curlPerform, which blocks until the transfer ends or the stop flag is seen. None of it is built
 * for the browser.
 */
#ifndef __EMSCRIPTEN__
#include "engine/services/CurlLibrary.h"

#include <memory>
#include <mutex>
#include <vector>

#include "engine/Log.h"

namespace engine {

Curl::Curl(const std::string& soname) : library(soname) {
  global_init = TINTARA_SYMBOL(library, curl_global_init);
  multi_init = TINTARA_SYMBOL(library, curl_multi_init);
  multi_cleanup = TINTARA_SYMBOL(library, curl_multi_cleanup);
  multi_add_handle = TINTARA_SYMBOL(library, curl_multi_add_handle);
  multi_remove_handle = TINTARA_SYMBOL(library, curl_multi_remove_handle);
  multi_perform = TINTARA_SYMBOL(library, curl_multi_perform);
  multi_poll = TINTARA_SYMBOL(library, curl_multi_poll);
  multi_wakeup = TINTARA_SYMBOL(library, curl_multi_wakeup);
  multi_info_read = TINTARA_SYMBOL(library, curl_multi_info_read);
  easy_init = TINTARA_SYMBOL(library, curl_easy_init);
  easy_cleanup = TINTARA_SYMBOL(library, curl_easy_cleanup);
  easy_setopt = TINTARA_SYMBOL(library, curl_easy_setopt);
  easy_getinfo = TINTARA_SYMBOL(library, curl_easy_getinfo);
  easy_strerror = TINTARA_SYMBOL(library, curl_easy_strerror);
  slist_append = TINTARA_SYMBOL(library, curl_slist_append);
  slist_free_all = TINTARA_SYMBOL(library, curl_slist_free_all);
}

const Curl* openCurl(const std::string& soname, const std::string& who) {
  // Kept to the end of the process: a client that a static owns may still send
  // while the statics are destroyed.
  static std::mutex& mutex = *new std::mutex;
  // Callers keep the raw pointer, so each table sits in its own allocation: growing the vector
  // moves the unique_ptrs, not the tables.
  static std::vector<std::unique_ptr<Curl>>& opened = *new std::vector<std::unique_ptr<Curl>>;
  static std::vector<std::string>& failed = *new std::vector<std::string>;
  std::lock_guard lock(mutex);
  for (const auto& curl : opened)
    if (curl->library.soname() == soname) return curl.get();
  // A failed name is remembered, so asking again neither retries the load nor logs a second line.
  for (const auto& name : failed)
    if (name == soname) return nullptr;
  auto curl = std::make_unique<Curl>(soname);
  if (!curl->library.ok()) {
    log(who + ": no HTTP library (" + curl->library.error() + ")");
    failed.push_back(soname);
    return nullptr;
  }
  // Before any other call, as libcurl asks; each library opens once.
  curl->global_init(CURL_GLOBAL_DEFAULT);
  opened.push_back(std::move(curl));
  return opened.back().get();
}

CurlResult curlPerform(const Curl& curl, CURLM* multi, CURL* easy, const std::atomic<bool>& stop) {
  CurlResult result;
  // Starts as a failure: if multi_perform gives an error or no finished message turns up, the
  // caller must not read the default CURLE_OK as success.
  result.code = CURLE_COULDNT_CONNECT;
  curl.multi_add_handle(multi, easy);
  int running = 1;
  for (;;) {
    if (curl.multi_perform(multi, &running) != CURLM_OK) break;
    if (!running) break;
    if (stop) {
      result.aborted = true;
      break;
    }
    curl.multi_poll(multi, nullptr, 0, 500, nullptr);
    if (stop) {
      result.aborted = true;
      break;
    }
  }
  if (!result.aborted) {
    int left = 0;
    while (CURLMsg* message = curl.multi_info_read(multi, &left)) {
      // Messages that are not the end of this very handle are skipped.
      if (message->msg != CURLMSG_DONE || message->easy_handle != easy) continue;
      result.code = message->data.result;
      if (result.code == CURLE_OK) curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    }
  }
  // Detached on every way out, so the caller can clean up the easy handle and use the multi handle
  // again.
  curl.multi_remove_handle(multi, easy);
  return result;
}

}  // namespace engine
#endif
