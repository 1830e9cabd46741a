// Each edition's application window on the test's virtual screen, moved through the X server and
// closed before the framework has heard of the move, as when an interrupt ends the application
// while the framework's copy of the window's place is still the old one (a console's scene keeps
// the framework from the server's notices for seconds). The window must store the place where it
// stood, and open there again.
#include "EditionArt.h"
#include "MessageLoop.h"
#include "ServerInput.h"
#include "StandaloneFixture.h"
#include "StandaloneWindow.h"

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

class StandaloneWindowPlace : public testing::TestWithParam<MovedEdition>
{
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
    const auto& edition = GetParam();
    kestrune::testing::ServerInput server;
    ASSERT_TRUE (server.ready()) << "no X server with its test extension";
    const kestrune::testing::EditionArt art;
    kestrune::testing::StandaloneFixture fixture (edition.code);
    fixture.settings->clear();
    const juce::Point<int> left (100, 80);

    fixture.startHolder();
    auto window = std::make_unique<kestruneamp::standalone::StandaloneWindow> (edition.name, *fixture.holder);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&window] { return window->isShowing(); }, 30000));
    ASSERT_TRUE (editorContextRuns (*window));
    // The framework's first paint of a window puts it at the framework's place once more: done
    // now, so that it cannot undo the move.
    window->getPeer()->performAnyPendingRepaintsNow();
    server.moveWindow (window->getWindowHandle(), left);
    ASSERT_NE (window->getPosition().toString(), left.toString()) << "the framework knew of the move already";
    window = nullptr;

    fixture.holder = nullptr;
    fixture.reopenSettings();
    EXPECT_EQ (juce::Point<int> (fixture.settings->getIntValue ("windowX"), fixture.settings->getIntValue ("windowY")).toString(),
               left.toString());

    fixture.startHolder();
    kestruneamp::standalone::StandaloneWindow again (edition.name, *fixture.holder);
    EXPECT_EQ (again.getPosition().toString(), left.toString());
    EXPECT_TRUE (editorContextRuns (again));
}

INSTANTIATE_TEST_SUITE_P (Editions, StandaloneWindowPlace,
                          testing::Values (MovedEdition { "Kzex", "KestruneBass" }, MovedEdition { "Qvxa", "QuorvaleBass" },
                                           MovedEdition { "Mtwp", "MarluneBass" }, MovedEdition { "Cqlm", "CindralBass" }));
