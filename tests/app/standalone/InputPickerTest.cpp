#include "StandaloneFixture.h"
#include "standalone/InputPicker.h"

#include <gtest/gtest.h>

namespace
{
using kestruneamp::standaloneInputs::ChoiceMode;
using kestruneamp::standaloneInputs::InputChoice;
using kestruneamp::standaloneInputs::Picker;
namespace si = kestruneamp::standaloneInputs;

class InputPickerTest : public ::testing::Test, protected kestrune::testing::StandaloneFixture
{
protected:
    juce::String setting (const juce::String& key) { return settings->getValue (key); }
    void store (const juce::String& key, const juce::String& value) { settings->setValue (key, value); }

    // Declared after the holder: the picker goes first, as at application shutdown.
    std::unique_ptr<Picker> picker;
};

TEST_F (InputPickerTest, aDeviceSeenFirstGetsDefaultsByInputModeAndEveryInputActive)
{
    struct Case
    {
        std::vector<int> active;
        int inputMode;
        const char* mono;
        const char* stereo;
    };
    const Case cases[] = {
        { { 1, 4 }, 2, "2+5", "2/5" },
        { { 1, 4 }, 1, "5", "2/5" },
        { { 1, 4 }, 0, "2", "2/5" },
        { { 3 }, 2, "4", "4/4" },
        { {}, 2, "1", "1/2" },
    };
    for (const auto& c : cases)
    {
        settings->clear();
        picker = nullptr;
        startHolder();
        auto& devices = holder->deviceManager();
        auto setup = devices.getAudioDeviceSetup();
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        for (const int i : c.active)
            setup.inputChannels.setBit (i);
        devices.setAudioDeviceSetup (setup, true);
        ASSERT_EQ (activeInputs().countNumberOfSetBits(), static_cast<int> (c.active.size()));
        amp().setInputMode (c.inputMode);

        picker = std::make_unique<Picker>();
        picker->sync();
        EXPECT_EQ (picker->deviceName(), "Box 8");
        EXPECT_EQ (setting ("inputOf Box 8"), c.mono) << "input mode " << c.inputMode;
        EXPECT_EQ (setting ("inputOf Box 8 (STEREO)"), c.stereo);
        EXPECT_EQ (activeInputs().countNumberOfSetBits(), 8) << "every device input is made active";
        EXPECT_TRUE (settings->getXmlValue ("audioSetup") != nullptr);
        EXPECT_EQ (picker->inputCount(), 8);
    }
}

TEST_F (InputPickerTest, aStoredChoiceOfInactiveInputsFallsBackWithoutChangingTheStoredText)
{
    store ("inputOf Box 8", "2+7");
    startHolder();
    activate ({ 0, 1, 3 });
    picker = std::make_unique<Picker>();
    picker->sync();
    EXPECT_TRUE (si::sameChoice (picker->appliedChoice(), { ChoiceMode::sum, 0, 1 }));
    EXPECT_EQ (picker->choiceText(), "IN 1 + IN 2");

    activate ({ 3 });
    picker->sync();
    EXPECT_EQ (picker->choiceText(), "IN 4");
    EXPECT_EQ (setting ("inputOf Box 8"), "2+7");
    EXPECT_EQ (activeInputs().countNumberOfSetBits(), 1) << "a stored choice is no first sight: nothing is enabled";

    activate ({ 1, 6 });
    picker->sync();
    EXPECT_EQ (picker->choiceText(), "IN 2 + IN 7") << "the choice comes back with its inputs";
}

TEST_F (InputPickerTest, onlyTheFirst64InputsTakePart)
{
    startHolder ({ "Box 80" });
    picker = std::make_unique<Picker>();
    picker->sync();
    EXPECT_EQ (picker->inputCount(), 64);
    picker->choose (70, false);
    EXPECT_EQ (setting ("inputOf Box 80"), "1");
    picker->choose (63, false);
    EXPECT_EQ (setting ("inputOf Box 80"), "64");
}

TEST_F (InputPickerTest, clicksAndShiftClicksChooseTheMonoInputs)
{
    store ("inputOf Box 8", "1");
    startHolder();
    activate ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    picker = std::make_unique<Picker>();
    picker->sync();
    ASSERT_FALSE (picker->stereo());

    struct Step
    {
        int input;
        bool shift;
        const char* stored;
        const char* shown;
    };
    const Step steps[] = {
        { 2, false, "3", "IN 3" },
        { 5, true, "3+6", "IN 3 + IN 6" },
        { 1, true, "2+3", "IN 2 + IN 3" }, // the old second input is dropped
        { 1, true, "2", "IN 2" },          // shift-click on the first input: that input alone
        { 8, false, "2", "IN 2" },         // past the device's inputs: nothing
    };
    for (const auto& s : steps)
    {
        picker->choose (s.input, s.shift);
        EXPECT_EQ (setting ("inputOf Box 8"), s.stored) << s.input << (s.shift ? " with shift" : "");
        EXPECT_EQ (picker->choiceText(), s.shown);
    }
}

TEST_F (InputPickerTest, inStereoAClickSetsTheLeftInputAndAShiftClickTheRight)
{
    store ("inputOf Box 8", "1");
    store ("inputOf Box 8 (STEREO)", "2/3");
    startHolder();
    activate ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    useMonoInput();
    picker = std::make_unique<Picker>();
    picker->sync();
    ASSERT_TRUE (picker->stereo());
    EXPECT_EQ (picker->choiceText(), "IN 2, IN 3");

    picker->choose (4, false);
    EXPECT_EQ (setting ("inputOf Box 8 (STEREO)"), "5/3");
    store ("inputOf Box 8 (STEREO)", "2/3");
    picker = nullptr;
    picker = std::make_unique<Picker>();
    picker->sync();
    picker->choose (4, true);
    EXPECT_EQ (setting ("inputOf Box 8 (STEREO)"), "2/5");
    EXPECT_EQ (setting ("inputOf Box 8"), "1") << "the mono choice stays";
}

TEST_F (InputPickerTest, theChoiceInForceShowsItsMarksTagsAndText)
{
    struct Case
    {
        const char* stored;
        const char* text;
        std::vector<const char*> tags; // inputs 0 to 3
        std::vector<bool> chosen;
    };
    const Case cases[] = {
        { "1+2", "IN 1 + IN 2", { "+", "+", "", "" }, { true, true, false, false } },
        { "3/3", "IN 3, IN 3", { "", "", "LR", "" }, { false, false, true, false } },
        { "4/1", "IN 4, IN 1", { "R", "", "", "L" }, { true, false, false, true } },
        { "2", "IN 2", { "", "", "", "" }, { false, true, false, false } },
    };
    startHolder();
    activate ({ 0, 1, 2, 3 });
    useMonoInput(); // both stored choices are read; the stereo key is the one in force
    for (const auto& c : cases)
    {
        store ("inputOf Box 8", "1");
        store ("inputOf Box 8 (STEREO)", c.stored);
        picker = nullptr;
        picker = std::make_unique<Picker>();
        picker->sync();
        EXPECT_EQ (picker->choiceText(), c.text);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (picker->tagOf (i), c.tags[static_cast<std::size_t> (i)]) << c.stored << " input " << i;
            EXPECT_EQ (picker->isChosen (i), c.chosen[static_cast<std::size_t> (i)]) << c.stored << " input " << i;
        }
    }
}

TEST_F (InputPickerTest, withoutHolderOrDeviceThePickerHasNoInputsAndTheMenusKeepTheirOwnLines)
{
    picker = std::make_unique<Picker>();
    picker->sync();
    EXPECT_EQ (picker->inputCount(), 0);
    EXPECT_EQ (picker->getSetting ("inputOf Box 8"), "");
    picker->choose (0, false);
    juce::PopupMenu menu;
    EXPECT_FALSE (si::addTo (menu, true));
    EXPECT_EQ (menu.getNumItems(), 0);

    startHolder ({}); // a holder without any audio device
    picker->sync();
    EXPECT_EQ (picker->inputCount(), 0);
    EXPECT_EQ (picker->choiceText(), "");
    EXPECT_FALSE (si::addTo (menu, true));
}

TEST_F (InputPickerTest, theInputSectionHasTheHeaderTheListAndTheHint)
{
    startHolder();
    si::installPicker();
    picker.reset (si::picker());
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (holder->inputPicker(), picker.get());
    ASSERT_GT (picker->inputCount(), 0);

    for (const bool stereo : { false, true })
    {
        if (stereo)
        {
            useMonoInput();
            picker->sync();
        }
        juce::PopupMenu menu;
        ASSERT_TRUE (si::addTo (menu, true));
        juce::PopupMenu::MenuItemIterator items (menu);
        ASSERT_TRUE (items.next());
        EXPECT_TRUE (items.getItem().isSectionHeader);
        EXPECT_EQ (items.getItem().text, "IN  " + picker->choiceText());
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, Picker::listItemId);
        ASSERT_NE (items.getItem().customComponent, nullptr);
        EXPECT_FALSE (items.getItem().customComponent->isTriggeredAutomatically());
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, Picker::hintItemId);
        EXPECT_FALSE (items.getItem().isEnabled);
        EXPECT_EQ (items.getItem().text, stereo ? "Click: the left amp's input, Shift-click: the right one's"
                                                : "Shift-click adds a second input: the two together, which combs a DI with a mic");
        EXPECT_FALSE (items.next());

        juce::PopupMenu bare;
        ASSERT_TRUE (si::addTo (bare, false));
        EXPECT_EQ (bare.getNumItems(), 2) << "no header when none is asked for";
    }

    picker = nullptr;
    EXPECT_EQ (holder->inputPicker(), nullptr) << "the picker's destructor clears the hook";
    EXPECT_EQ (si::picker(), nullptr);
}

TEST_F (InputPickerTest, theTimerMetersEachInputAndLetsItFall)
{
    store ("inputOf Box 8", "1");
    startHolder();
    activate ({ 0, 1 });
    picker = std::make_unique<Picker>();
    picker->sync();
    picker->aboutToStart (holder->deviceManager().getCurrentAudioDevice());

    std::vector<float> loud (64, 0.5f);
    std::vector<float> quiet (64, 0.0f);
    const float* inputs[] = { loud.data(), quiet.data() };
    std::vector<float> out (64);
    float* outputs[] = { out.data() };
    picker->pick (inputs, 2, outputs, 1, 64);
    picker->tick();
    EXPECT_FLOAT_EQ (si::levelOf (0), 0.5f);
    EXPECT_FLOAT_EQ (si::levelOf (1), 0.0f);
    picker->tick();
    EXPECT_FLOAT_EQ (si::levelOf (0), 0.5f * 0.85f);
    EXPECT_EQ (si::levelOf (64), 0.0f);

    holder->deviceManager().closeAudioDevice(); // the inputs go away
    picker->tick();
    picker->tick();
    EXPECT_EQ (picker->inputCount(), 0);
    EXPECT_EQ (si::levelOf (0), 0.0f);
}
} // namespace
