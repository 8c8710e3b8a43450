// Giving freed memory back to the system, and freeing large structures off the window thread.
// The C library keeps what a program frees for its next allocations; after a large passing
// structure (the parsed document of a large SCL file, a worker thread's heap) that is hundreds of
// MB the program holds without using. Freeing a large model itself takes tens of milliseconds,
// which the window thread of the configurator must not spend: while a Background_Freeing exists,
// such frees run on a thread of their own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace util {

// Returns the heap's free memory to the system where the C library can (Linux: malloc_trim;
// Windows: _heapmin). Takes some milliseconds on a large heap; call it after such a structure
// is gone, not in a loop.
void Release_Free_Memory();

// While one exists (the configurator makes one in main, before any window), Free_Later hands its
// frees to a thread of this object's, which gives the memory back to the system once it has no
// more to free. Destroying it waits for every free handed in; destroy it only where no other
// thread may still hand one in (the end of main, after every window and worker). At most one
// exists at a time.
class Background_Freeing {
 public:
  Background_Freeing();
  Background_Freeing(const Background_Freeing&) = delete;
  Background_Freeing& operator=(const Background_Freeing&) = delete;
  ~Background_Freeing();

  // Waits until every free handed in so far has run (tests, benchmarks).
  static void Wait();

 private:
  friend void Free_Later(std::function<void()> free);

  // Takes `value` (a large structure moved in) and destroys it as Free_Later runs a free.
  template <typename T>
  void Free_Later_Value(T&& value) {
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    Free_Later([held = std::move(held)]() mutable { held.reset(); });
  }
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> frees_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// Runs `free`, which releases memory and touches nothing shared, on the freeing thread of the
// Background_Freeing that exists, or here and now when there is none. `free` and everything it
// holds are destroyed on that thread.
void Free_Later(std::function<void()> free);

// Takes `value` (a large structure moved in) and destroys it as Free_Later runs a free.
template <typename T>
void Free_Later_Value(T&& value) {
  auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
  Free_Later([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace util
