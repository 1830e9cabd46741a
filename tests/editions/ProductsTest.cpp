#include "editions/Products.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
struct Edition
{
    const Product& shipped;
    const Product& engineRecord;
    bool console; // has an engine factory: a restore tells the console editions by it
};

std::vector<Edition> shippedEditions()
{
    return { { ampProduct(), editions::kestruneBass(), false },
             { quor::product(), editions::quorvaleBass(), true },
             { fathomel::product(), editions::marluneBass(), true },
             { cindral::product(), editions::cindralBass(), true } };
}
} // namespace

TEST (Products, eachShippedEditionIsTheEngineRecordWithItsFactories)
{
    for (const auto& edition : shippedEditions())
    {
        SCOPED_TRACE (edition.shipped.name);
        EXPECT_NE (edition.shipped.createEditor, nullptr);
        EXPECT_EQ (edition.shipped.createEngine != nullptr, edition.console);

        auto withoutFactories = edition.shipped;
        withoutFactories.createEditor = nullptr;
        withoutFactories.createEngine = nullptr;
        EXPECT_TRUE (withoutFactories == edition.engineRecord);
    }
}

TEST (Products, eachShippedEditionOpensAnEditor)
{
    for (const auto& edition : shippedEditions())
    {
        SCOPED_TRACE (edition.shipped.name);
        AmpProcessor processor (edition.shipped);
        EXPECT_TRUE (processor.hasEditor());
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_NE (editor, nullptr);
    }
}
