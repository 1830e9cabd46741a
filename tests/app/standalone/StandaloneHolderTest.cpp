#include "MenuCatcher.h"
#include "StandaloneFixture.h"
#include "faceplate/AmpEditor.h"
#include "standalone/InputPicker.h"
#include "standalone/StandaloneHolder.h"

#include <gtest/gtest.h>

namespace
{
namespace standalone = kestruneamp::standalone;

int stereoMode (juce::AudioProcessor& processor)
{
    auto* parameter = dynamic_cast<kestruneamp::AmpProcessor&> (processor).parameter ("stereo_mode");
    return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
}

void setStereoMode (juce::AudioProcessor& processor, int choice)
{
    auto* parameter = dynamic_cast<kestruneamp::AmpProcessor&> (processor).parameter ("stereo_mode");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (choice)));
}

class FirstRunStereo : public ::testing::Test, protected kestrune::testing::StandaloneFixture
{
protected:
    FirstRunStereo() : StandaloneFixture ("Qvxa") {}
};

TEST_F (FirstRunStereo, aFreshSettingsFileStartsInStereoSpaceOnceAndTheUsersChoiceSurvivesARestart)
{
    startHolder();
    standalone::runFirstRunStereoStep();
    EXPECT_TRUE (settings->getBoolValue ("stereoSpaceSet"));
    EXPECT_EQ (stereoMode (*holder->processor()), 2);

    setStereoMode (*holder->processor(), 0); // the user chooses "Mono"
    holder->savePluginState();
    startHolder();
    standalone::runFirstRunStereoStep();
    EXPECT_EQ (stereoMode (*holder->processor()), 0);
}

TEST_F (FirstRunStereo, aSettingsFileWithOtherKeysGetsTheStepOnce)
{
    settings->setValue ("windowX", 10);
    startHolder();
    setStereoMode (*holder->processor(), 0);
    standalone::runFirstRunStereoStep();
    EXPECT_EQ (stereoMode (*holder->processor()), 2);
    setStereoMode (*holder->processor(), 1);
    standalone::runFirstRunStereoStep();
    EXPECT_EQ (stereoMode (*holder->processor()), 1);
}

TEST_F (FirstRunStereo, withoutHolderNothingIsStored)
{
    standalone::runFirstRunStereoStep();
    standalone::storeWindowPosition (200, 150);
    EXPECT_FALSE (settings->containsKey ("stereoSpaceSet"));
    EXPECT_FALSE (settings->containsKey ("windowX"));
}

TEST_F (FirstRunStereo, theWindowPositionBeforeFullScreenIsStored)
{
    startHolder();
    standalone::storeWindowPosition (200, 150);
    EXPECT_EQ (settings->getIntValue ("windowX"), 200);
    EXPECT_EQ (settings->getIntValue ("windowY"), 150);
}

// Edition A's editor in its application installs the picker, whose input lines its input menu
// shows, and leaves the stereo mode alone.
TEST (StandaloneEditorA, installsThePickerForItsInputMenuAndRunsNoFirstRunStep)
{
    kestrune::testing::StandaloneFixture fixture;
    fixture.startHolder();
    auto& processor = *fixture.holder->processor();
    const int before = stereoMode (processor);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        auto* picker = kestruneamp::standaloneInputs::picker();
        ASSERT_NE (picker, nullptr);
        EXPECT_EQ (fixture.holder->inputPicker(), picker);
        EXPECT_GT (picker->inputCount(), 0);

        std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
        EXPECT_EQ (kestruneamp::standaloneInputs::picker(), picker) << "a later editor finds the picker in place";

        kestrune::testing::MenuCatcher menus;
        dynamic_cast<kestruneamp::AmpEditor&> (*editor).showInputMenu ({ 10, 10 });
        ASSERT_EQ (menus.shown.size(), 1u);
        const auto lines = kestrune::testing::menuLines (menus.last().menu);
        ASSERT_EQ (lines.size(), 3u);
        EXPECT_EQ (lines[0], "[IN  " + picker->choiceText().toStdString() + "]");
        EXPECT_EQ (lines[1], " #2130706432");
        EXPECT_EQ (lines[2], picker->hintText().toStdString() + " #2130706433 disabled");
    }
    EXPECT_EQ (stereoMode (processor), before);
    EXPECT_FALSE (fixture.settings->containsKey ("stereoSpaceSet"));
    delete kestruneamp::standaloneInputs::picker(); // as at application shutdown
    EXPECT_EQ (fixture.holder->inputPicker(), nullptr);
}
} // namespace
