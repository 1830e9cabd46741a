// Includes only the table object, not the headers whose names bind to it while the program
// loads: in this process the threads below are the first to touch the tables.
#include "tables/SharedTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST (SharedTablesFirstUse, threadsThatTouchTheTablesAtOnceAllFindTheSameWholeTables)
{
    constexpr int threadCount = 8;
    std::atomic<int> waiting { threadCount };
    std::vector<const kestruneamp::tables::SharedTables*> seen (threadCount, nullptr);
    std::vector<juce::String> texts (threadCount);

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&, t] {
            // Start together, so that several threads meet the one-time initialisation at once.
            waiting.fetch_sub (1);
            while (waiting.load() > 0)
                std::this_thread::yield();

            const auto& tables = kestruneamp::tables::shared();
            seen[static_cast<size_t> (t)] = &tables;
            texts[static_cast<size_t> (t)] = tables.choices.cabIrTitles[29] + "|" + tables.choices.delayDivisions.joinIntoString (",")
                                             + "|" + tables.settingsKeys.humUpTo.toString() + "|" + tables.consoleKeys.knobKeys[4].toString()
                                             + "|" + tables.palette.hair2.toString();
        });

    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < threadCount; ++t)
    {
        EXPECT_EQ (seen[static_cast<size_t> (t)], &kestruneamp::tables::shared()) << t;
        EXPECT_EQ (texts[static_cast<size_t> (t)],
                   "RED GIANT|1/1,1/2.,1/2,1/2T,1/4.,1/4,1/4T,1/8.,1/8,1/8T,1/16.,1/16,1/16T|hum_up_to|knob_5|3d9778ff")
            << t;
    }
}
