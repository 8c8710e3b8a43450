// Frees handed to the freeing thread: they run there, in order, all of them before the object
// that runs them is gone; without one they run at once where they are handed in.
#include "util/memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(Background_Freeing, Runs_Every_Free_On_Its_Thread_In_Order) {
  std::vector<int> order;
  std::vector<std::thread::id> where;
  std::thread::id before_any;
  util::Free_Later([&] { before_any = std::this_thread::get_id(); });
  EXPECT_EQ(before_any, std::this_thread::get_id());  // none exists: at once, here
  {
    util::Background_Freeing freeing;
    EXPECT_THROW(util::Background_Freeing second, std::logic_error);
    for (int i = 0; i < 100; ++i)
      util::Free_Later([&, i] {
        order.push_back(i);
        where.push_back(std::this_thread::get_id());
      });
    util::Background_Freeing::Wait();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    for (const std::thread::id& id : where) EXPECT_NE(id, std::this_thread::get_id());
    // Handed in just before the end: still run, by the time the object is gone.
    for (int i = 100; i < 1000; ++i) util::Free_Later([&, i] { order.push_back(i); });
  }
  EXPECT_EQ(order.size(), 1000u);
  // Gone: at once, here again.
  std::thread::id after;
  util::Free_Later([&] { after = std::this_thread::get_id(); });
  EXPECT_EQ(after, std::this_thread::get_id());
}

}  // namespace
