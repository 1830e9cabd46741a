#include "ScopedVariable.h"
#include "editions/Products.h"
#include "editions/d/CindralEditor.h"
#include "face/Console.h"
#include "face/FactoryMissingEditor.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::ScopedVariable;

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

TEST (Products, aConsoleEditionWithoutItsDashboardOpensTheFactoryMissingPage)
{
    const std::pair<const Product&, const char*> consoles[] { { quor::product(), "QUOR_ART_DIR" },
                                                              { fathomel::product(), "FATHOMEL_ART_DIR" },
                                                              { cindral::product(), "CINDRAL_ART_DIR" } };
    for (const auto& [product, variable] : consoles)
    {
        SCOPED_TRACE (product.name);
        AmpProcessor processor (product);
        {
            const ScopedVariable unset (variable, std::nullopt);
            const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            const auto* page = dynamic_cast<ui::FactoryMissingEditor*> (editor.get());
            ASSERT_NE (page, nullptr);
            EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 720, 420));
        }
        const auto art = juce::File (KESTRUNE_EDITION_ART).getChildFile (product.name);
        const ScopedVariable set (variable, art.getFullPathName().toStdString());
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (dynamic_cast<ui::FactoryMissingEditor*> (editor.get()), nullptr);
        const auto* console = dynamic_cast<face::Console*> (editor.get());
        ASSERT_NE (console, nullptr);
        EXPECT_EQ (console->getBounds(), juce::Rectangle<int> (0, 0, 1024, 576));
        EXPECT_TRUE (console->midiText.isNotEmpty()); // the edition's "midi.txt"
        EXPECT_TRUE (processor.workspace().activeHistory().undoSteps.empty());
        if (&product == &cindral::product())
        {
            EXPECT_NE (dynamic_cast<cindral::CindralEditor*> (editor.get()), nullptr);
        }
    }
}
