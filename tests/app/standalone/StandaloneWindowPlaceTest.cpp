// Each edition's application window on the test's virtual screen, moved through the X server and
// closed before the framework has heard of the move, as when an interrupt ends the application
// while the framework's copy of the window's place is still the old one (a console's scene keeps
// the framework from the server's notices for seconds). The window must store the place where it
// stood, and open there again. A window moved as soon as it shows must stay there through the
// start, and store that place.
#include "EditionArt.h"
#include "MessageLoop.h"
#include "ServerInput.h"
#include "StandaloneFixture.h"
#include "StandaloneWindow.h"
#include "WindowPlace.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>

namespace
{
struct MovedEdition
{
    const char* code;
    const char* name;
};

void PrintTo (const MovedEdition& edition, std::ostream* out)
{
    *out << edition.name;
}

// The place the settings file holds after the holder has gone, as after the application quit.
juce::String storedPlaceOf (kestrune::testing::StandaloneFixture& fixture)
{
    fixture.holder = nullptr;
    fixture.reopenSettings();
    return juce::Point<int> (fixture.settings->getIntValue ("windowX"), fixture.settings->getIntValue ("windowY")).toString();
}

// The edition's holder over a settings file of the case's own, started, with the console art
// found and the X server's test connection.
class StandaloneWindowPlace : public testing::TestWithParam<MovedEdition>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.ready()) << "no X server with its test extension";
        fixture.settings->clear();
        fixture.startHolder();
    }

    juce::String storedPlace() { return storedPlaceOf (fixture); }

    const MovedEdition& edition = GetParam();
    kestrune::testing::ServerInput server;
    const kestrune::testing::EditionArt art;
    kestrune::testing::StandaloneFixture fixture { GetParam().code };
};
} // namespace

namespace
{
// Whether the OpenGL context of the window's editor, where it has one, has come up and runs a job
// of ours. Each window of the case waits for it before it closes: Mesa's software driver keeps the
// buffers of a window whose context it is still making, which the leak check would report.
bool editorContextRuns (kestruneamp::standalone::StandaloneWindow& window)
{
    auto* editor = window.getContentComponent();
    auto* context = editor != nullptr ? juce::OpenGLContext::getContextAttachedTo (*editor) : nullptr;
    if (context == nullptr)
        return true;
    if (! kestrune::testing::runMessagesUntil ([context] { return context->isAttached(); }, 30000))
        return false;
    std::atomic<bool> ran { false };
    context->executeOnGLThread ([&ran] (juce::OpenGLContext&) { ran = true; }, false);
    return kestrune::testing::runMessagesUntil ([&ran] { return ran.load(); }, 30000);
}
} // namespace

TEST_P (StandaloneWindowPlace, aWindowMovedAndClosedBeforeTheFrameworkHeardOfItOpensWhereItWasLeft)
{
    const juce::Point<int> left (100, 80);
    auto window = std::make_unique<kestruneamp::standalone::StandaloneWindow> (edition.name, *fixture.holder);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&window] { return window->isShowing(); }, 30000));
    ASSERT_TRUE (editorContextRuns (*window));
    // Any paint still waiting is made now, before the move, so that the case sees the close alone.
    window->getPeer()->performAnyPendingRepaintsNow();
    server.moveWindow (window->getWindowHandle(), left);
    ASSERT_NE (window->getPosition().toString(), left.toString()) << "the framework knew of the move already";
    window = nullptr;
    EXPECT_EQ (storedPlace(), left.toString());

    fixture.startHolder();
    kestruneamp::standalone::StandaloneWindow again (edition.name, *fixture.holder);
    EXPECT_EQ (again.getPosition().toString(), left.toString());
    EXPECT_TRUE (editorContextRuns (again));
}

// A window moved as soon as the server shows it, before the application has handled a single event:
// the framework's first paint of a window puts it at the framework's copy of its place once more,
// and that copy does not know of the move yet. The consoles' windows show while their scene still
// comes up, so a user's early move was undone there; edition A's window paints within moments of
// showing, and moved before that, the same.
TEST_P (StandaloneWindowPlace, aWindowMovedAsSoonAsItShowsStaysThereThroughTheStartAndIsStoredThere)
{
    const juce::Point<int> moved (140, 90);
    auto window = std::make_unique<kestruneamp::standalone::StandaloneWindow> (edition.name, *fixture.holder);
    auto* handle = window->getWindowHandle();
    const auto shownBy = juce::Time::getMillisecondCounter() + 10000;
    while (! server.shows (handle) && juce::Time::getMillisecondCounter() < shownBy)
        juce::Thread::sleep (2);
    ASSERT_TRUE (server.shows (handle)) << "the window did not show on the server within 10 s";
    ASSERT_NE (kestruneamp::standalone::placeOnScreen (*window).value_or (moved).toString(), moved.toString());
    server.moveWindow (handle, moved);
    // The framework's paint comes before it has read the server's notice of the move, as in the
    // application while a console's scene comes up: made now, so that the order does not hang on
    // the machine's timing.
    window->getPeer()->performAnyPendingRepaintsNow();

    // The start is done once the editor's scene runs, the window's own picture is on the screen
    // (a point of its title bar as the window paints it) and the framework knows where the window
    // stands.
    ASSERT_TRUE (editorContextRuns (*window));
    const juce::Point<int> titleBarPoint (window->getWidth() / 4, 2);
    const auto painted = window->createComponentSnapshot ({ titleBarPoint.x, titleBarPoint.y, 1, 1 }, false).getPixelAt (0, 0);
    const auto started = [&] {
        const auto place = kestruneamp::standalone::placeOnScreen (*window);
        return place.has_value() && *place == window->getPosition()
               && server.grab ({ place->x + titleBarPoint.x, place->y + titleBarPoint.y, 1, 1 }).getPixelAt (0, 0) == painted;
    };
    ASSERT_TRUE (kestrune::testing::runMessagesUntil (started, 30000))
        << "within 30 s the window's title bar was not on the screen, or the framework did not learn where the window stands";
    EXPECT_EQ (kestruneamp::standalone::placeOnScreen (*window).value_or (juce::Point<int>()).toString(), moved.toString())
        << "the move was undone";

    window = nullptr; // as the application quits
    EXPECT_EQ (storedPlace(), moved.toString());
}

INSTANTIATE_TEST_SUITE_P (Editions, StandaloneWindowPlace,
                          testing::Values (MovedEdition { "Kzex", "KestruneBass" }, MovedEdition { "Qvxa", "QuorvaleBass" },
                                           MovedEdition { "Mtwp", "MarluneBass" }, MovedEdition { "Cqlm", "CindralBass" }));

// A console's window closed in full screen (F11, then the application quits) leaves full screen as
// it closes: it stores the place it had before, and the framework's kiosk is not left naming the
// closed window, so the process's next window opens there and enters and leaves full screen.
TEST (StandaloneWindowFullScreen, aConsolesWindowClosedInFullScreenStoresItsPlaceAndTheNextWindowTakesTheScreen)
{
    const kestrune::testing::EditionArt art;
    kestrune::testing::StandaloneFixture fixture { "Cqlm" };
    fixture.settings->clear();
    // The processor as the application makes it: full screen is the application's alone.
    const auto startHolder = [&fixture] {
        fixture.startHolderWith ([] {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            std::unique_ptr<juce::AudioProcessor> processor (kestruneamp::createPluginProcessor (kestruneamp::au::fourCharCode ("Cqlm")));
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            return processor;
        });
    };
    startHolder();
    auto& desktop = juce::Desktop::getInstance();
    ASSERT_NE (desktop.getDisplays().getPrimaryDisplay(), nullptr) << "no screen";
    const auto screen = desktop.getDisplays().getPrimaryDisplay()->totalArea;
    using kestruneamp::standalone::StandaloneWindow;
    const auto pressF11 = [] (StandaloneWindow& window) {
        return window.getContentComponent()->keyPressed (juce::KeyPress (juce::KeyPress::F11Key));
    };
    const auto inFullScreen = [&] (StandaloneWindow& window) {
        return kestrune::testing::runMessagesUntil (
            [&] { return desktop.getKioskModeComponent() == &window && window.getScreenBounds() == screen; }, 30000);
    };

    auto window = std::make_unique<StandaloneWindow> ("CindralBass", *fixture.holder);
    ASSERT_TRUE (editorContextRuns (*window));
    const auto before = window->getPosition();
    ASSERT_TRUE (pressF11 (*window));
    ASSERT_TRUE (inFullScreen (*window)) << "the window did not enter full screen";
    window = nullptr; // as the application quits
    ASSERT_EQ (desktop.getKioskModeComponent(), nullptr) << "the closed window is still the framework's kiosk";
    EXPECT_EQ (storedPlaceOf (fixture), before.toString());

    startHolder();
    StandaloneWindow again ("CindralBass", *fixture.holder);
    EXPECT_EQ (again.getPosition().toString(), before.toString());
    ASSERT_TRUE (editorContextRuns (again));
    ASSERT_TRUE (pressF11 (again));
    EXPECT_TRUE (inFullScreen (again)) << "the next window did not enter full screen";
    ASSERT_TRUE (pressF11 (again));
    EXPECT_TRUE (kestrune::testing::runMessagesUntil (
        [&] { return desktop.getKioskModeComponent() == nullptr && again.getPosition() == before; }, 30000))
        << "the next window did not leave full screen to its place: " << again.getBounds().toString();
}
