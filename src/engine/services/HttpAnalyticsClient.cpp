/*
 * Delivers analytics events over HTTP from one detached worker thread. send() puts an event in a
 * bounded inbox and wakes the worker, which turns it into a JSON hit, appends it to its own
 * pending queue and posts from the front until the queue is empty or a delivery fails. What
 * remains is written to the queue file and read back on the next run. Client and worker share one
 * reference-counted state, so the worker can outlive the client. init() has to come before send(),
 * and after shutdown() the client does not start again.
 */
#include "engine/services/HttpAnalyticsClient.h"

#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/FileReader.h"
#include "engine/Log.h"
#include "engine/services/SocialClient.h"
#include "engine/services/CurlLibrary.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// A queue file larger than this is not ours (1,000 hits take about 300 kB).
constexpr std::uintmax_t kMaxQueueBytes = 2u << 20;
// A hit line longer than this is not ours.
constexpr std::size_t kMaxHitBytes = 8192;

// libcurl takes any other return value as a write error, so the full size is reported although the
// answer's body is thrown away.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// Delivered and Rejected both take the hit off the queue, Failed keeps it and starts the retry
// delay, and Aborted keeps it because the client is shutting down.
enum class Outcome { Delivered, Rejected, Failed, Aborted };

// Parsing runs with exceptions off: broken JSON gives a discarded value, which is not an object
// and so fails the next test.
bool validHit(const std::string& line) {
  if (line.empty() || line.size() > kMaxHitBytes) return false;
  auto hit = nlohmann::json::parse(line, nullptr, false);
  if (!hit.is_object()) return false;
  auto id = hit.find("client_id");
  auto events = hit.find("events");
  return id != hit.end() && id->is_string() && events != hit.end() && events->is_array();
}

}  // namespace

// The mutex guards inbox, busy and changes to multi; stop and the two counters are atomic so they
// can be read without it. The pending hits are not here: they are local to work(), so posting
// needs no lock.
struct HttpAnalyticsClient::Shared {
  HttpAnalyticsOptions options;
  std::string url;  // holds the secret: never logged
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<AnalyticsEvent> inbox;
  // True from the start, so idle() does not answer yes before the worker has read the queue file
  // and reached its first wait.
  bool busy = true;
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> delivered{0};
  std::atomic<std::size_t> waiting{0};
  // Set by the worker once the library is open; the multi handle is guarded
  // by the mutex so that shutdown() can wake a request in flight.
  const Curl* curl = nullptr;
  CURLM* multi = nullptr;
  // Fulfilled as the worker's last act; shutdown() waits on it.
  std::promise<void> done;

  // What earlier runs left; `stale` tells whether the file needs rewriting.
  std::deque<std::string> readQueue(bool& stale) const {
    std::deque<std::string> hits;
    const auto& path = options.queueFile;
    if (path.empty()) return hits;
    const FileRead file = readFile(path, FileKind::Data, kMaxQueueBytes);
    if (file.status == FileRead::Status::Missing) return hits;
    if (!file.ok()) {
      log("Analytics: the queue file is unusable and is dropped");
      stale = true;
      return hits;
    }
    std::istringstream in(file.bytes);
    std::string line;
    while (std::getline(in, line)) {
      if (validHit(line)) {
        hits.push_back(std::move(line));
      } else {
        stale = true;
      }
    }
    // The file is in age order, so the front goes first: with maxQueued at 1000, a file of 1003
    // good lines loses its first three.
    while (hits.size() > options.maxQueued) {
      hits.pop_front();
      stale = true;
    }
    return hits;
  }

  // Writes a temporary file beside the real one and renames it over, so a failed write leaves the
  // previous queue in place. An empty queue removes the file.
  void writeQueue(const std::deque<std::string>& hits) const {
    const auto& path = options.queueFile;
    if (path.empty()) return;
    std::error_code error;
    if (hits.empty()) {
      std::filesystem::remove(path, error);
      return;
    }
    auto temporary = path;
    temporary += ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      for (const auto& hit : hits) out << hit << '\n';
      // Pushes buffered data out now, so that a full disk shows in the stream state before the
      // rename.
      out.flush();
      if (!out) {
        log("Analytics: the queue file could not be written");
        std::filesystem::remove(temporary, error);
        return;
      }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) log("Analytics: the queue file could not be replaced");
  }

  // Opens the library and the multi handle on the first delivery; false when
  // there is no library, which then fails every delivery like a dead endpoint.
  bool connect() {
    if (multi) return true;
    if (!curl) curl = openCurl(options.curlLibrary, "Analytics");
    if (!curl) return false;
    CURLM* made = curl->multi_init();
    if (!made) return false;
    // Only the worker changes multi, so its own reads need no lock; this one is for shutdown(),
    // which reads the pointer from another thread.
    std::lock_guard lock(mutex);
    multi = made;
    return true;
  }

  // Holds the mutex while freeing, so shutdown() cannot wake a handle that is already gone.
  void disconnect() {
    std::lock_guard lock(mutex);
    if (multi) curl->multi_cleanup(multi);
    multi = nullptr;
  }

  Outcome post(const std::string& body) {
    if (!connect()) return Outcome::Failed;
    CURL* easy = curl->easy_init();
    if (!easy) return Outcome::Failed;
    curl_slist* headers = curl->slist_append(nullptr, "Content-Type: application/json");
    curl->easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // The size has to be set before COPYPOSTFIELDS, which copies that many bytes.
    curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl->easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.requestTimeout.count()));
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.requestTimeout.count()));
    // Keeps libcurl from using signals for timeouts, which do not mix with threads.
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl->easy_setopt(easy, CURLOPT_USERAGENT, "Tintara");
    const CurlResult result = curlPerform(*curl, multi, easy, stop);
    // Stands unless a branch below changes it. A transport error or a status such as 301, 408, 429
    // or 503 keeps the hit for later, while 404 drops it.
    Outcome outcome = Outcome::Failed;
    if (result.aborted) {
      outcome = Outcome::Aborted;
    } else if (result.code != CURLE_OK) {
      log(std::string("Analytics: delivery failed: ") + curl->easy_strerror(result.code));
    } else if (result.status >= 200 && result.status < 300) {
      outcome = Outcome::Delivered;
    } else if (result.status >= 400 && result.status < 500 && result.status != 408 && result.status != 429) {
      // The endpoint will never take this hit: keeping it would block the ones behind.
      log("Analytics: hit refused with status " + std::to_string(result.status));
      outcome = Outcome::Rejected;
    } else {
      log("Analytics: delivery failed with status " + std::to_string(result.status));
    }
    // The handle still refers to the header list, so it goes first.
    curl->easy_cleanup(easy);
    curl->slist_free_all(headers);
    return outcome;
  }

  // Each round waits, takes the inbox, posts what it can and saves the queue if it changed. The
  // lock is held only around the wait and the swap, so send() is not held up by the network or the
  // disk.
  void work() {
    bool stale = false;
    std::deque<std::string> pending = readQueue(stale);
    waiting = pending.size();
    Clock::time_point retryAt{};  // the queue left by earlier runs goes out at once
    std::unique_lock lock(mutex);
    for (;;) {
      auto ready = [&] { return stop || !inbox.empty() || (!pending.empty() && Clock::now() >= retryAt); };
      // The lock is held until the wait lets go of it, so idle() can see false only while the
      // worker sleeps or after it has ended.
      busy = false;
      // Stale here means that reading the file dropped something: the first round then skips the
      // wait and rewrites the file at once. Later rounds arrive with it cleared.
      if (!stale) {
        if (pending.empty()) wake.wait(lock, ready);
        else wake.wait_until(lock, retryAt, ready);
      }
      busy = true;
      std::deque<AnalyticsEvent> events;
      events.swap(inbox);
      // A round that begins after stop posts nothing; it only moves the last events into the queue
      // and saves them.
      const bool stopping = stop;
      lock.unlock();

      for (const auto& event : events) {
        pending.push_back(analyticsHitBody(options.clientId, event));
        stale = true;
      }
      while (pending.size() > options.maxQueued) {
        pending.pop_front();
        stale = true;
      }
      waiting = pending.size();
      // During the retry delay a new event still wakes the worker, but it is queued and saved
      // without being posted.
      while (!stopping && !pending.empty() && Clock::now() >= retryAt) {
        const Outcome outcome = post(pending.front());
        if (outcome == Outcome::Aborted) break;
        if (outcome == Outcome::Failed) {
          retryAt = Clock::now() + options.retryDelay;
          break;
        }
        if (outcome == Outcome::Delivered) ++delivered;
        pending.pop_front();
        waiting = pending.size();
        stale = true;
      }
      if (stale) {
        writeQueue(pending);
        stale = false;
      }
      lock.lock();
      // Events that came in during the round get one more round, so they reach the file before the
      // worker ends.
      if (stop && inbox.empty()) break;
    }
    busy = false;
    lock.unlock();
    // disconnect() takes the mutex itself, so it must be released first.
    disconnect();
    done.set_value();
  }
};

HttpAnalyticsClient::HttpAnalyticsClient(HttpAnalyticsOptions options) : options_(std::move(options)) {}

HttpAnalyticsClient::~HttpAnalyticsClient() { shutdown(); }

// The shared state is stored only once the thread runs, so after a failed start send() keeps
// dropping events and a later init() may try again.
void HttpAnalyticsClient::init(bool live, const std::string& trackingId, const std::string& testTrackingId) {
  if (started_ || shared_) return;
  if (!live || !isHttpUrl(options_.endpoint)) {
    log("Analytics: not live, nothing is sent");
    return;
  }
  auto shared = std::make_shared<Shared>();
  shared->options = options_;
  const std::string& id = options_.simulator ? testTrackingId : trackingId;
  // Extends a query that is already there: an endpoint ending in /collect gets ?measurement_id=,
  // one ending in /collect?v=2 gets &measurement_id=.
  shared->url = options_.endpoint + (options_.endpoint.find('?') == std::string::npos ? "?" : "&") +
                "measurement_id=" + urlEncode(id);
  if (!options_.apiSecret.empty()) shared->url += "&api_secret=" + urlEncode(options_.apiSecret);
  try {
    // The lambda holds its own reference, which keeps the state alive until work() returns.
    std::thread([shared] { shared->work(); }).detach();
  } catch (const std::system_error&) {
    log("Analytics: no worker thread, nothing is sent");
    return;
  }
  shared_ = std::move(shared);
  started_ = true;
}

void HttpAnalyticsClient::send(const AnalyticsEvent& event) {
  if (!shared_ || shared_->stop) return;
  {
    std::lock_guard lock(shared_->mutex);
    // The worker keeps no more than maxQueued either; a flood never grows memory.
    if (shared_->inbox.size() >= options_.maxQueued) shared_->inbox.pop_front();
    shared_->inbox.push_back(event);
  }
  shared_->wake.notify_one();
}

void HttpAnalyticsClient::shutdown() {
  if (!shared_) return;
  // Moving the pointer out makes a second call, such as the destructor's, return at once; from
  // here on the counters read 0 and send() drops events.
  auto shared = std::move(shared_);
  {
    std::lock_guard lock(shared->mutex);
    // Set under the mutex so that it cannot fall between the worker's test of its condition and
    // its sleep, where the notify would be lost.
    shared->stop = true;
  }
  shared->wake.notify_one();
  {
    std::lock_guard lock(shared->mutex);
    // Cuts short the poll inside curlPerform, which otherwise might notice stop only up to 500 ms
    // later.
    if (shared->multi) shared->curl->multi_wakeup(shared->multi);
  }
  // The worker owns its share of the state: one that overruns the wait is left to finish alone.
  if (shared->done.get_future().wait_for(options_.quitWait) != std::future_status::ready)
    log("Analytics: the worker did not finish in time");
}

std::size_t HttpAnalyticsClient::delivered() const { return shared_ ? shared_->delivered.load() : 0; }
std::size_t HttpAnalyticsClient::waiting() const { return shared_ ? shared_->waiting.load() : 0; }

bool HttpAnalyticsClient::idle() const {
  if (!shared_) return true;
  std::lock_guard lock(shared_->mutex);
  // Hits held back for a retry do not count: the worker is idle while it waits out the delay, so
  // look at waiting() for those.
  return shared_->inbox.empty() && !shared_->busy;
}

std::string newAnalyticsClientId() {
  unsigned char bytes[16];
  // A short or failed read falls back to random_device for all sixteen bytes.
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  return clientIdText(bytes);
}

}  // namespace engine
