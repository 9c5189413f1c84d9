// Work that may run beside the caller: on a second thread where the platform has threads, and
// at once, before the constructor returns, in the browser (whose build has none). Either way
// the work is done once join() or the destructor returns.
#pragma once

#include <functional>
#include <thread>
#include <utility>

class BackgroundTask {
 public:
  explicit BackgroundTask(std::function<void()> work) {
#ifdef __EMSCRIPTEN__
    work();
#else
    _thread = std::thread(std::move(work));
#endif
  }
  ~BackgroundTask() { join(); }
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  void join() {
    if (_thread.joinable()) _thread.join();
  }

 private:
  std::thread _thread;
};
