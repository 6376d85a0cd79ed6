/*
 * Sends HTTP requests in the background and hands their answers back on the thread that calls
 * deliver(). request() queues a job; on the desktop one worker thread, started by the first valid
 * request, performs the jobs one after another with libcurl, while in the browser each job becomes
 * a fetch of its own. Either way the job's response is filled in and marked done, and deliver()
 * later takes finished jobs off the front and calls their answers. The owner therefore has to keep
 * calling deliver() for answers to arrive.
 */
#include "engine/services/HttpService.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/Log.h"
#include "engine/services/HttpAnalyticsClient.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>
#else
#include "engine/services/CurlLibrary.h"
#endif

namespace engine {
namespace {

// One request on its way through the service. It is held by shared pointer because the queue and
// the transport both need it, and either may let go first.
struct Job {
  HttpRequest request;
  HttpService::Answer answer;
  HttpResponse response;
  bool taken = false;  // the transport has it
  bool done = false;
};

#ifndef __EMSCRIPTEN__
// Reads the leading digits as seconds: "120" gives 120, while the date form of the header has no
// leading digit and gives nothing. The size test comes before the multiplication so that a long
// run of digits cannot overflow the int.
std::optional<int> parseRetryAfter(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  int seconds = 0;
  std::size_t digits = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    if (seconds > 86400) return 86400;
    seconds = seconds * 10 + (c - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return seconds;
}
#endif

}  // namespace

struct HttpService::Shared {
  HttpServiceOptions options;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<Job>> jobs;  // in request order, until delivered
  std::atomic<bool> stop{false};
  bool working = false;
#ifndef __EMSCRIPTEN__
  const Curl* curl = nullptr;
  CURLM* multi = nullptr;
  std::promise<void> finished;

  // The pair holds the job and the body limit. With a limit of 100 and 90 bytes stored, 10 more
  // fit, but 11 return 0, which libcurl reports as a write error.
  static size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<std::pair<Job*, std::size_t>*>(user);
    const size_t n = size * count;
    if (job->first->response.body.size() + n > job->second) return 0;  // too large: the transfer fails
    job->first->response.body.append(data, n);
    return n;
  }
  // libcurl calls this once per header line. The name is compared in lower case, since header
  // names ignore case; for "Retry-After: 30" the parser gets " 30" and the line ending, skips the
  // blank and stops after the digits. Returning less than n would fail the transfer.
  static size_t header(char* data, size_t size, size_t count, void* user) {
    const size_t n = size * count;
    std::string_view line(data, n);
    constexpr std::string_view name = "retry-after:";
    if (line.size() > name.size()) {
      bool match = true;
      for (std::size_t i = 0; i < name.size() && match; ++i)
        match = (line[i] >= 'A' && line[i] <= 'Z' ? line[i] - 'A' + 'a' : line[i]) == name[i];
      if (match) static_cast<Job*>(user)->response.retryAfter = parseRetryAfter(line.substr(name.size()));
    }
    return n;
  }

  // Runs on the worker with the mutex released. Each way out leaves either an error text or a
  // status in the response, and the job is marked done only afterwards, by work().
  void perform(Job& job) {
    auto& response = job.response;
    if (!curl) curl = openCurl(options.curlLibrary, "HttpService");
    if (!curl) {
      response.error = "no HTTP library";
      return;
    }
    if (!multi) {
      CURLM* made = curl->multi_init();
      if (!made) {
        response.error = "no transfer handle";
        return;
      }
      // The destructor reads multi from another thread to wake a transfer.
      std::lock_guard lock(mutex);
      multi = made;
    }
    CURL* easy = curl->easy_init();
    if (!easy) {
      response.error = "no transfer handle";
      return;
    }
    const auto& request = job.request;
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) headers = curl->slist_append(headers, (name + ": " + value).c_str());
    // POST and PUT count as having a body even when it is empty, so they go out with a length of
    // 0; other methods get one only when the request carries it.
    const bool withBody = !request.body.empty() || request.method == "POST" || request.method == "PUT";
    if (withBody) headers = curl->slist_append(headers, "Content-Type: application/json");
    // Has to live until curlPerform returns, as collect() writes through it.
    std::pair<Job*, std::size_t> sink{&job, options.maxResponseBytes};
    curl->easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (withBody) {
      curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
      // libcurl keeps this pointer without copying; the job holds the request unchanged until the
      // transfer is over.
      curl->easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
    }
    if (headers) curl->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Shared::collect);
    curl->easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Shared::header);
    curl->easy_setopt(easy, CURLOPT_HEADERDATA, &job);
    curl->easy_setopt(easy, CURLOPT_USERAGENT, "Tintara");
    const CurlResult result = curlPerform(*curl, multi, easy, stop);
    if (result.aborted) {
      response.error = "shut down";
    } else if (result.code != CURLE_OK) {
      response.error = curl->easy_strerror(result.code);
      // Drops whatever part arrived before the failure, so a truncated body is not taken for an
      // answer.
      response.body.clear();
    } else {
      // A status such as 404 is still an answer: it is reported here and sets no error text.
      response.status = static_cast<int>(result.status);
    }
    curl->easy_cleanup(easy);
    if (headers) curl->slist_free_all(headers);
  }

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      std::shared_ptr<Job> job;
      // The condition also does the choosing: it leaves the oldest job not yet taken or done in
      // `job`. Requests refused for their URL are queued as done and so passed over.
      changed.wait(lock, [&] {
        for (const auto& j : jobs)
          if (!j->taken && !j->done) {
            job = j;
            break;
          }
        return stop || job;
      });
      if (stop) break;
      job->taken = true;
      lock.unlock();
      // Done without the lock, so request() and pending() do not wait for the network.
      perform(*job);
      lock.lock();
      // Set under the lock, after the response is complete: deliver() reads the response once it
      // sees this flag.
      job->done = true;
      changed.notify_all();
    }
    working = false;
    // Freed and cleared under the lock, so the destructor finds either a live handle or null.
    if (multi) curl->multi_cleanup(multi);
    multi = nullptr;
    lock.unlock();
    finished.set_value();
  }
#else
  // The fetch holds its job until it ends, whoever has gone meanwhile.
  static void onFetch(emscripten_fetch_t* fetch) {
    // Takes back the reference that send() put on the heap and releases it on return. Success and
    // failure both end here.
    std::unique_ptr<std::shared_ptr<Job>> holder(static_cast<std::shared_ptr<Job>*>(fetch->userData));
    Job& job = **holder;
    job.response.status = fetch->status;
    if (fetch->status == 0) job.response.error = "no answer";
    // Copied before the fetch is closed, because closing frees its data.
    if (fetch->numBytes > 0) job.response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    job.done = true;
    emscripten_fetch_close(fetch);
  }

  void send(const std::shared_ptr<Job>& shared) {
    Job& job = *shared;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    const auto& request = job.request;
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", request.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned>(request.timeout.count());
    attr.onsuccess = &Shared::onFetch;
    attr.onerror = &Shared::onFetch;
    // Keeps the job, and with it the request body that requestData points to, alive until onFetch.
    attr.userData = new std::shared_ptr<Job>(shared);
    headerText.clear();
    for (const auto& [name, value] : request.headers) {
      headerText.push_back(name);
      headerText.push_back(value);
    }
    const bool withBody = !request.body.empty() || request.method == "POST" || request.method == "PUT";
    if (withBody) {
      headerText.push_back("Content-Type");
      headerText.push_back("application/json");
      attr.requestData = request.body.c_str();
      attr.requestDataSize = request.body.size();
    }
    headerPointers.clear();
    // Pointers are taken only when the text list is complete, since a push_back could move the
    // strings. Names and values alternate and a null ends them: two headers make five entries.
    for (const auto& text : headerText) headerPointers.push_back(text.c_str());
    headerPointers.push_back(nullptr);
    attr.requestHeaders = headerPointers.data();
    emscripten_fetch(&attr, request.url.c_str());
  }
  std::vector<std::string> headerText;
  std::vector<const char*> headerPointers;
#endif
};

HttpService::HttpService(HttpServiceOptions options)
    : options_(std::move(options)), shared_(std::make_shared<Shared>()) {
  shared_->options = options_;
}

HttpService::~HttpService() {
#ifndef __EMSCRIPTEN__
  // Without a worker nothing would fulfil the promise, and the wait below would run its full time.
  if (!shared_->working) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    if (shared_->multi) shared_->curl->multi_wakeup(shared_->multi);
  }
  shared_->changed.notify_all();
  // The worker owns its share of the state: one that overruns the wait is left to finish alone.
  if (shared_->finished.get_future().wait_for(options_.quitWait) != std::future_status::ready)
    log("HttpService: a request did not finish in time");
#endif
}

// A bad URL does not call the answer from here: the job is queued as already done, so its error
// comes through deliver() in turn like any other.
void HttpService::request(HttpRequest request, Answer answer) {
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  job->answer = std::move(answer);
  if (!isHttpUrl(job->request.url)) {
    job->response.error = "not an http(s) URL";
    job->done = true;
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(std::move(job));
    return;
  }
#ifdef __EMSCRIPTEN__
  shared_->jobs.push_back(job);
  shared_->send(job);
#else
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(std::move(job));
    if (!shared_->working) {
      try {
        // The mutex is still held, so the new worker blocks at its first lock until the job and
        // the flag are both in place.
        std::thread([shared = shared_] { shared->work(); }).detach();
        shared_->working = true;
      } catch (const std::system_error&) {
        // The job stays queued: deliver() will answer it with an error, and the next request tries
        // to start a thread again.
        log("HttpService: no worker thread, nothing is sent");
      }
    }
  }
  shared_->changed.notify_all();
#endif
}

// Returns how many jobs it took off the queue. If the first job is done, the second still
// travelling and the third done, only the first goes out. With wait set, the desktop form blocks
// until every queued job is done.
std::size_t HttpService::deliver(bool wait) {
  std::deque<std::shared_ptr<Job>> ready;
  {
    std::unique_lock lock(shared_->mutex);
#ifndef __EMSCRIPTEN__
    if (wait && shared_->working)
      shared_->changed.wait(lock, [&] {
        for (const auto& job : shared_->jobs)
          if (!job->done) return false;
        return true;
      });
    // No thread will ever finish these, so they are failed here instead of blocking the queue for
    // good.
    if (!shared_->working)
      for (auto& job : shared_->jobs)
        if (!job->done) {
          job->response.error = "no worker thread";
          job->done = true;
        }
#else
    (void)wait;
#endif
    // Answers go out in request order: one still travelling holds back those behind it.
    while (!shared_->jobs.empty() && shared_->jobs.front()->done) {
      ready.push_back(std::move(shared_->jobs.front()));
      shared_->jobs.pop_front();
    }
  }
  // Called after the lock is released, so an answer may itself call request().
  for (auto& job : ready)
    if (job->answer) job->answer(job->response);
  return ready.size();
}

std::size_t HttpService::pending() const {
  std::lock_guard lock(shared_->mutex);
  // Counts finished jobs too, until deliver() takes them.
  return shared_->jobs.size();
}

}  // namespace engine
