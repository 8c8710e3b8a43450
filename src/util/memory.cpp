#include "util/memory.h"

#include <malloc.h>

#include <atomic>
#include <stdexcept>

namespace util {

void Release_Free_Memory() {
#ifdef _WIN32
  _heapmin();
#elif defined(__GLIBC__)
  malloc_trim(0);
#endif
}

namespace {

// The one that exists; set and cleared by its constructor and destructor only.
std::atomic<Background_Freeing*> freeing{nullptr};

}  // namespace

Background_Freeing::Background_Freeing() {
  Background_Freeing* none = nullptr;
  if (!freeing.compare_exchange_strong(none, this))
    throw std::logic_error("Background_Freeing: one exists already");
  thread_ = std::thread([this] { Run(); });
}

Background_Freeing::~Background_Freeing() {
  freeing.store(nullptr);  // what is freed from now on is freed where it is let go
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Background_Freeing::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !frees_.empty(); });
    if (frees_.empty()) return;  // stopped, with nothing left to free
    busy_ = true;
    while (!frees_.empty()) {
      std::function<void()> free = std::move(frees_.front());
      frees_.pop_front();
      lock.unlock();
      free();
      free = nullptr;  // what it held goes here too
      lock.lock();
    }
    lock.unlock();
    Release_Free_Memory();
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

void Background_Freeing::Wait() {
  Background_Freeing* self = freeing.load();
  if (!self) return;
  std::unique_lock<std::mutex> lock(self->mutex_);
  self->idle_.wait(lock, [self] { return self->frees_.empty() && !self->busy_; });
}

void Free_Later(std::function<void()> free) {
  Background_Freeing* self = freeing.load();
  if (!self) {
    free();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->frees_.push_back(std::move(free));
  }
  self->wake_.notify_one();
}

}  // namespace util
