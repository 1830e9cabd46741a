#include "platform/InterProcessLock.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using wendmark::platform::InterProcessLock;

TEST (InterProcessLock, isReentrantForOneHolderAndExcludesEveryOther)
{
    kestrune::testing::ScopedTempHome home;
    InterProcessLock holder ("wendmark.test.lock");
    InterProcessLock other ("wendmark.test.lock");
    InterProcessLock unrelated ("wendmark.test.other");

    ASSERT_TRUE (holder.enter (0));
    EXPECT_TRUE (holder.enter (0));    // re-entrant
    EXPECT_FALSE (other.enter (0));    // same name, another holder
    EXPECT_TRUE (unrelated.enter (0)); // other names are independent

    holder.exit();
    EXPECT_FALSE (other.enter (0)); // still held once
    holder.exit();
    EXPECT_TRUE (other.enter (0));
    other.exit();
    unrelated.exit();
}

TEST (InterProcessLock, waitsForItsTimeOutThenGivesUp)
{
    kestrune::testing::ScopedTempHome home;
    InterProcessLock holder ("wendmark.test.timeout");
    InterProcessLock waiter ("wendmark.test.timeout");
    ASSERT_TRUE (holder.enter (0));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE (waiter.enter (100));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE (waited, std::chrono::milliseconds (100));

    std::thread releaser ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (50)); holder.exit(); });
    EXPECT_TRUE (waiter.enter (5000));
    releaser.join();
    waiter.exit();
}

TEST (InterProcessLock, namesCannotLeaveTheLockFolder)
{
    kestrune::testing::ScopedTempHome home;
    InterProcessLock lock ("../../escape");
    ASSERT_TRUE (lock.enter (0));
    EXPECT_FALSE (std::filesystem::exists (home.root() / "escape"));
    EXPECT_TRUE (std::filesystem::exists (home.root() / "runtime/wendmark-locks/.._.._escape"));
    lock.exit();
}
