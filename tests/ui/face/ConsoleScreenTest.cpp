#include "ConsoleFixture.h"

#include "MessageLoop.h"
#include "TestProcessors.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
// Edition D's processor as the standalone wrapper builds it, its console in a document window on
// the screen.
struct StandaloneConsole
{
    StandaloneConsole()
        : devices (kestrune::testing::cindralProduct().name,
                   kestrune::testing::channels::devicesFor (cindral::lineup())),
          processor (kestrune::testing::processorIn (juce::AudioProcessor::wrapperType_Standalone, kestrune::testing::cindralProduct())),
          window ("Cindral", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        processor->stopTimer();
        auto look = cindral::faceLook();
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (26);
        window.setContentOwned (new face::Console (*processor, std::make_unique<kestrune::testing::console::FlatPicture>(),
                                                   kestrune::testing::console::consolePlaces(), look),
                                true);
        window.setTopLeftPosition (40, 30);
        window.setVisible (true);
    }
    ~StandaloneConsole() { window.clearContentComponent(); }

    face::Console& console() { return *dynamic_cast<face::Console*> (window.getContentComponent()); }

    kestrune::testing::ScopedQuickCabinets cabinets;
    kestrune::testing::ScopedDevices devices;
    std::unique_ptr<AmpProcessor> processor;
    juce::DocumentWindow window;
};
} // namespace

TEST (ConsoleScreen, takesTheKeyboardFocusShortlyAfterOpening)
{
    StandaloneConsole standalone;
    auto& console = standalone.console();
    EXPECT_FALSE (console.hasKeyboardFocus (false));
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&console] { return console.hasKeyboardFocus (false); }, 10000));
}

// The keys reach the face whatever takes the focus around it: the window itself (as when it gains
// the focus), or the face beneath a sheet that the window hands back the focus it held before the
// sheet opened; Escape then closes the sheet and the face takes the keyboard again.
TEST (ConsoleScreen, theFaceOrTheSheetOverItTakesTheKeyboardBackFromTheWindowAndTheFaceBeneath)
{
    StandaloneConsole standalone;
    auto& console = standalone.console();
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&console] { return console.hasKeyboardFocus (false); }, 10000));

    standalone.window.grabKeyboardFocus();
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&console] { return console.hasKeyboardFocus (false); }, 10000));

    auto* peer = standalone.window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleFocusLoss(); // the window's focus goes away with the face holding it
    auto panel = std::make_unique<juce::Component>();
    panel->setSize (200, 100);
    console.showSheet (std::move (panel));
    peer->handleFocusGain(); // and comes back to the face, beneath the sheet
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&console] { return console.sheet != nullptr && console.sheet->hasKeyboardFocus (true); }, 10000));

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_TRUE (focused->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&console] { return console.sheet == nullptr && console.hasKeyboardFocus (false); }, 10000));
}

TEST (ConsoleScreen, entersAndLeavesFullScreenInTheStandaloneWindow)
{
    StandaloneConsole standalone;
    auto& console = standalone.console();
    kestrune::testing::pumpMessages (100);

    console.setFullScreen (true);
    EXPECT_TRUE (console.fullScreen);
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), &standalone.window);
    EXPECT_EQ (standalone.window.getTitleBarHeight(), 0);
    EXPECT_DOUBLE_EQ (console.getConstrainer()->getFixedAspectRatio(), 0.0);
    EXPECT_EQ (console.getConstrainer()->getMaximumWidth(), 1073741823); // room for the framework's stretch arithmetic
    EXPECT_EQ (console.getConstrainer()->getMaximumHeight(), 1073741823);
    EXPECT_TRUE (console.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    kestrune::testing::pumpMessages (100);

    EXPECT_FALSE (console.fullScreen);
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    EXPECT_EQ (standalone.window.getTitleBarHeight(), 26);
    EXPECT_NEAR (console.getConstrainer()->getFixedAspectRatio(), 1672.0 / 941.0, 1.0e-9);
    EXPECT_EQ (console.getConstrainer()->getMaximumWidth(), 2048);

    // F11 toggles; the destructor leaves full screen.
    EXPECT_TRUE (console.keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    EXPECT_TRUE (console.fullScreen);
}

TEST (ConsoleScreen, closingTheConsoleClosesItsFileChooser)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the platform's own dialogs run in processes of their own";

    const auto openDialogs = [] {
        auto& desktop = juce::Desktop::getInstance();
        int count = 0;
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            count += dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
        return count;
    };
    {
        StandaloneConsole standalone;
        standalone.console().chooseCabsToAdd();
        EXPECT_EQ (openDialogs(), 1);
    }
    kestrune::testing::drainMessages();
    EXPECT_EQ (openDialogs(), 0);
}
