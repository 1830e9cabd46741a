#include "MessageLoop.h"

#include "chrome/TextPrompt.h"

#include <gtest/gtest.h>

#include <optional>

using wendmark::appkit::textPrompt;

namespace
{
// Answers a prompt as the user would: types the text and presses a button.
void answer (juce::AlertWindow& window, const juce::String& text, int result)
{
    window.getTextEditor ("v")->setText (text);
    window.exitModalState (result);
    kestrune::testing::drainMessages();
}
} // namespace

TEST (TextPrompt, opensModalWithTheInitialTextAndGivesTheTrimmedTextOnOk)
{
    std::vector<juce::String> given;
    auto window = textPrompt ("Save preset", "Default", [&] (const juce::String& t) { given.push_back (t); });

    ASSERT_NE (window.getComponent(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), window.getComponent());
    EXPECT_EQ (window->getName(), "Save preset");
    EXPECT_EQ (window->getTextEditorContents ("v"), "Default");
    EXPECT_EQ (window->getNumButtons(), 2);

    answer (*window, "  Low End \t", 1);
    EXPECT_EQ (window.getComponent(), nullptr);
    EXPECT_EQ (given, std::vector<juce::String> { "Low End" });
}

TEST (TextPrompt, cancelOrABlankTextCallsNothing)
{
    for (const auto& [text, result] : std::vector<std::pair<juce::String, int>> { { "   ", 1 }, { "", 1 }, { "Low End", 0 } })
    {
        int calls = 0;
        auto window = textPrompt ("Save preset", "Default", [&] (const juce::String&) { ++calls; });
        ASSERT_NE (window.getComponent(), nullptr);
        answer (*window, text, result);
        EXPECT_EQ (window.getComponent(), nullptr);
        EXPECT_EQ (calls, 0) << "\"" << text << "\" " << result;
    }
}
