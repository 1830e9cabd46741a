#include "cabir/EmbeddedIrs.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using kestruneamp::EmbeddedIrs;

namespace
{
juce::MemoryBlock bytesOf (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}
} // namespace

TEST (EmbeddedIrs, theKeyIsTheContentsHashPaddedToSixteenDigitsAndTheByteCount)
{
    const struct
    {
        const char* bytes;
        const char* key;
    } cases[] {
        { "abc", "e71fa2190541574b-3" },
        { "", "cbf29ce484222325-0" },
        { "13900", "00f5898e9456454c-5" }, // leading zeros are kept
    };

    for (const auto& c : cases)
        EXPECT_EQ (EmbeddedIrs::keyOf (bytesOf (c.bytes)), c.key) << c.bytes;
}

TEST (EmbeddedIrs, storesOneToEightMebibytesUnderTheirKeyOnce)
{
    EmbeddedIrs table;

    juce::MemoryBlock largest (EmbeddedIrs::maxBytes, true);
    const auto key = table.add (largest);
    EXPECT_EQ (key, EmbeddedIrs::keyOf (largest));
    ASSERT_NE (table.find (key), nullptr);
    EXPECT_EQ (*table.find (key), largest);

    EXPECT_TRUE (table.add (juce::MemoryBlock (EmbeddedIrs::maxBytes + 1, true)).isEmpty());
    EXPECT_TRUE (table.add ({}).isEmpty());
    EXPECT_EQ (table.size(), 1u);

    const auto* stored = table.find (table.add (bytesOf ("abc")));
    EXPECT_EQ (table.add (bytesOf ("abc")), "e71fa2190541574b-3");
    EXPECT_EQ (table.find ("e71fa2190541574b-3"), stored); // the first bytes stay where they are
    EXPECT_EQ (table.size(), 2u);

    EXPECT_EQ (table.find ("0000000000000000-3"), nullptr);
    EXPECT_EQ (table.find ({}), nullptr);
}

TEST (EmbeddedIrs, keepsItsMapWholeWhileThreadsAddAndFind)
{
    EmbeddedIrs table;
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&table] {
            for (int i = 0; i < 200; ++i)
            {
                const auto key = table.add (juce::MemoryBlock (&i, sizeof (i)));
                EXPECT_NE (table.find (key), nullptr);
            }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (table.size(), 200u);
}
