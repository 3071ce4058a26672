// Worker thread objects: id known before the thread runs, errors kept for the waiter.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "progress/Thread.h"

namespace ostrel::test {
namespace {

TEST(Thread, SuspendedThreadHasItsIdAndRunsOnStart) {
  std::atomic<uint32_t> SeenId{0};
  TThread Worker(true, [&](TThread*) { SeenId = CurrentThreadID(); });
  EXPECT_NE(Worker.ThreadID(), 0u);
  EXPECT_NE(Worker.ThreadID(), CurrentThreadID());
  EXPECT_EQ(SeenId.load(), 0u);
  Worker.Start();
  Worker.WaitFor();
  EXPECT_EQ(SeenId.load(), Worker.ThreadID());
  EXPECT_EQ(Worker.FatalException(), nullptr);
}

TEST(Thread, ErrorIsKeptForTheWaiter) {
  TThread Worker(false, [](TThread*) { throw std::runtime_error("worker failed"); });
  Worker.WaitFor();
  ASSERT_NE(Worker.FatalException(), nullptr);
  EXPECT_THROW(std::rethrow_exception(Worker.FatalException()), std::runtime_error);
}

}  // namespace
}  // namespace ostrel::test
