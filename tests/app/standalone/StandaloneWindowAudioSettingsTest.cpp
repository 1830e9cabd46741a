// The application window's audio settings on the test's virtual screen, reached and used through
// the X server's own clicks: the Options menu's "Audio/MIDI Settings..." opens them, they offer the
// device types ALSA and JACK, and the type picked there is what the stored audio setup names once
// they close (with no device of either kind: the sound library reads an empty configuration and
// JACK looks for a server that nobody runs). Settings left open close with the window.
#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "ScopedVariable.h"
#include "ServerInput.h"
#include "StandaloneFixture.h"
#include "StandaloneWindow.h"

#include <gtest/gtest.h>

using kestrune::testing::runMessagesUntil;

namespace
{
// Each wait ends as soon as its event is in; the virtual screen can take seconds on a loaded machine.
constexpr int settingsWait = 30000;
const juce::String settingsTitle = "Audio/MIDI Settings";

// The audio settings' dialog on the desktop, shown or not.
juce::Component* settingsDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); dialog != nullptr && dialog->getName() == settingsTitle)
            return dialog;
    return nullptr;
}

// Closes every dialog, as their close buttons do, and waits until the audio settings are gone:
// they save the holder's state when they close, so they must go before the holder does.
bool closeDialogs()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    return runMessagesUntil ([] { return settingsDialog() == nullptr; }, settingsWait);
}

// However a case ends, its dialogs close before its holder goes.
struct DialogsClosedFirst
{
    ~DialogsClosedFirst() { closeDialogs(); }
};

// The first combo box inside the component that offers the item.
juce::ComboBox* comboOffering (juce::Component& parent, const juce::String& item)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            for (int i = 0; i < combo->getNumItems(); ++i)
                if (combo->getItemText (i) == item)
                    return combo;
        if (auto* found = comboOffering (*child, item))
            return found;
    }
    return nullptr;
}

juce::StringArray items (const juce::ComboBox& combo)
{
    juce::StringArray texts;
    for (int i = 0; i < combo.getNumItems(); ++i)
        texts.add (combo.getItemText (i));
    return texts;
}
} // namespace

TEST (StandaloneWindowAudioSettings, offerAlsaAndJackAndTheTypePickedThereIsStored)
{
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    const auto alsaConfig = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("alsa.conf");
    ASSERT_TRUE (alsaConfig.create());
    const kestrune::testing::ScopedVariable noAlsaDevice { "ALSA_CONFIG_PATH", alsaConfig.getFullPathName().toStdString() };
    const kestrune::testing::ScopedVariable noJackServer { "JACK_DEFAULT_SERVER",
                                                           "kestrune-none-" + std::to_string (juce::Random().nextInt64()) };

    kestrune::testing::StandaloneFixture fixture;
    kestruneamp::standalone::PluginHolder holder (fixture.settings.get(), [] {
        return std::unique_ptr<juce::AudioProcessor> (kestruneamp::createPluginProcessor (kestruneamp::au::fourCharCode ("Kzex")));
    });
    const DialogsClosedFirst dialogsClosedFirst;
    kestruneamp::standalone::StandaloneWindow window ("KestruneBass", holder);
    ASSERT_TRUE (runMessagesUntil ([&window] { return window.isShowing() && window.getPeer() != nullptr; }, settingsWait));

    // The framework takes no pick in a menu's first 250 ms (so that the click that opened a menu
    // never chooses in it): the pause is the framework's rule, not a wait for an event.
    const auto pick = [&input] (const juce::PopupMenu& menu, const juce::String& item) {
        std::optional<juce::Point<int>> place;
        if (! runMessagesUntil ([&] { return (place = kestrune::testing::itemOnScreen (menu, item)).has_value(); }, settingsWait))
            return false;
        kestrune::testing::pumpMessages (300);
        input.click (*place);
        return true;
    };

    const kestrune::testing::MenuWatcher menus;
    auto& options = window.optionsButton();
    input.click (options.localPointToGlobal (options.getLocalBounds().getCentre()));
    ASSERT_TRUE (runMessagesUntil ([&menus] { return ! menus.shown.empty(); }, settingsWait)) << "the Options menu did not open";
    ASSERT_TRUE (pick (menus.shown.back(), "Audio/MIDI Settings...")) << "the Options menu shows no audio settings";
    juce::Component* dialog = nullptr;
    const auto opened = [&dialog] {
        dialog = settingsDialog();
        return dialog != nullptr && dialog->isShowing();
    };
    ASSERT_TRUE (runMessagesUntil (opened, settingsWait)) << "the audio settings did not open";

    auto* types = comboOffering (*dialog, "JACK");
    ASSERT_NE (types, nullptr) << "the audio settings offer no device type";
    EXPECT_EQ (items (*types), juce::StringArray ({ "ALSA", "JACK" }));
    input.click (types->localPointToGlobal (types->getLocalBounds().getCentre()));
    ASSERT_TRUE (pick (*types->getRootMenu(), "JACK")) << "the device types' menu did not open";
    auto& devices = holder.deviceManager();
    EXPECT_TRUE (runMessagesUntil ([&devices] { return devices.getCurrentAudioDeviceType() == "JACK"; }, settingsWait))
        << "the device type picked in the settings is not in force";

    ASSERT_TRUE (closeDialogs());
    const auto stored = fixture.settings->getXmlValue ("audioSetup");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("deviceType"), "JACK");
}

TEST (StandaloneWindowAudioSettings, closeWithTheWindowAndStoreTheAudioSetupBeforeTheHolderGoes)
{
    kestrune::testing::StandaloneFixture fixture;
    fixture.settings->clear();
    fixture.startHolder();
    const DialogsClosedFirst dialogsClosedFirst;
    auto window = std::make_unique<kestruneamp::standalone::StandaloneWindow> ("KestruneBass", *fixture.holder);
    ASSERT_TRUE (runMessagesUntil ([&window] { return window->isShowing(); }, settingsWait));
    window->showAudioSettings();
    window->showAudioSettings(); // a second call brings the open settings to the front
    ASSERT_TRUE (runMessagesUntil ([] { return settingsDialog() != nullptr && settingsDialog()->isShowing(); }, settingsWait));

    window = nullptr; // as the application's quit closes it
    EXPECT_EQ (settingsDialog(), nullptr) << "the audio settings outlived their window";
    EXPECT_NE (fixture.settings->getXmlValue ("audioSetup"), nullptr) << "the audio settings stored no setup when they closed";
}
