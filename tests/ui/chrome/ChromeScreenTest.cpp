#include "MessageLoop.h"

#include "chrome/Chrome.h"
#include "chrome/PresetFolder.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
const Product& screenProduct()
{
    static const Product product = [] {
        auto record = editions::kestruneBass();
        record.name = "ChromeScreenBar";
        return record;
    }();
    return product;
}

juce::AlertWindow* modalWindow()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}
} // namespace

TEST (ChromeScreen, theSavePromptAndTheNoticeCloseWithTheBarAndCallNothing)
{
    AmpProcessor processor (screenProduct());
    auto bar = std::make_unique<Chrome> (processor);

    bar->savePreset (false);
    auto* prompt = modalWindow();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Save preset");
    EXPECT_EQ (prompt->getTextEditorContents ("v"), "Default");

    // A second box replaces the first; the notice is a warning with one OK button.
    auto tree = processor.parameters().copyState();
    tree.setProperty ("chain", "guitar", nullptr);
    ASSERT_TRUE (PresetFolder (screenProduct().name).write ("Six String", tree));
    bar->loadPreset ("Six String");
    kestrune::testing::drainMessages();
    auto* notice = modalWindow();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Not loaded");
    EXPECT_EQ (notice->getNumButtons(), 1);

    bar.reset();
    kestrune::testing::drainMessages();
    EXPECT_EQ (modalWindow(), nullptr);
    EXPECT_TRUE (PresetFolder (screenProduct().name).names().contains ("Six String"));
    EXPECT_FALSE (PresetFolder (screenProduct().name).names().contains ("Default"));
}
