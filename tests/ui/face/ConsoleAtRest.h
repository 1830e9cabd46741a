#pragma once

#include "ConsolePopupPlay.h"
#include "MessageLoop.h"
#include "ServerInput.h"

#include "face/Console.h"
#include "processor/AmpProcessor.h"
#include "processor/SettingsStore.h"
#include "windscreen/Windscreen.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <vector>

// A console edition's editor at rest on the test's virtual screen with its glass on the still, as
// the standalone application holds it (its OpenGL context drawing it): each frame of that context
// repaints the face's changed components while it holds the message thread, and costs a frame of
// the whole window on a software GL, so a console that nothing changes asks it for none; what
// moves (a control's change, a meter's level) is shown in a frame of its own.
namespace kestrune::testing::console
{
// The edition's editor counting its context's frames, and how many in a row the context drew at
// the size of its last (its viewport), any thread.
template <typename Editor>
class FramesCounted : public Editor
{
public:
    using Editor::Editor;
    // The context stops calling the count before this class is gone.
    ~FramesCounted() override { this->glContext.detach(); }

    void renderOpenGL() override
    {
        GLint viewport[4] {};
        juce::gl::glGetIntegerv (juce::gl::GL_VIEWPORT, viewport);
        const auto size = (static_cast<juce::int64> (viewport[2]) << 32) | static_cast<juce::uint32> (viewport[3]);
        atSize.store (size == lastSize.exchange (size) ? atSize.load() + 1 : 1);
        Editor::renderOpenGL();
        // The context holds the message thread from before this call until its components are
        // painted: every repaint asked so far is in this frame.
        const int asked = asksSoFar.load();
        if (asked == asksSeen.exchange (asked))
            unasked.fetch_add (1);
        frames.fetch_add (1);
    }

    // Counted by the message thread as a component asks for a repaint (FrameAskers); a frame that
    // comes after no new one was asked for by nothing on the face.
    std::atomic<int> asksSoFar { 0 };
    std::atomic<int> unasked { 0 };
    // The asks counted when the last frame was drawn (-1 before the first).
    int asksDrawn() const { return asksSeen.load(); }

    // How many frames in a row the context has drawn at the size (in its pixels).
    int framesAt (juce::Point<int> size) const
    {
        return lastSize.load() == ((static_cast<juce::int64> (size.x) << 32) | static_cast<juce::uint32> (size.y)) ? atSize.load() : 0;
    }

    std::atomic<int> frames { 0 };

private:
    std::atomic<juce::int64> lastSize { 0 }; // written by the GL thread alone
    std::atomic<int> atSize { 0 };
    std::atomic<int> asksSeen { -1 };
};

// Whether the two pictures have the same size and pixels.
inline bool samePicture (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Which components of the editor ask its context for frames: each gets a cached image of its own
// that paints it as it always paints and notes every repaint it asks for. Kept from begin(), with
// each component's painting then, so that a note tells a repaint of something that changed from
// a repaint of nothing. Message thread; the editor and its components outlive it.
class FrameAskers
{
public:
    FrameAskers (juce::Component& editor, std::atomic<int>& askCount) : asks (askCount)
    {
        std::function<void (juce::Component&)> watch = [&] (juce::Component& parent) {
            for (auto* child : parent.getChildren())
            {
                if (child->getCachedComponentImage() == nullptr)
                {
                    child->setCachedComponentImage (new Note (*child, *this));
                    watched.emplace_back (child);
                }
                watch (*child);
            }
        };
        watch (editor);
    }
    ~FrameAskers()
    {
        for (auto& component : watched)
            if (component != nullptr)
                component->setCachedComponentImage (nullptr);
    }
    FrameAskers (const FrameAskers&) = delete;
    FrameAskers& operator= (const FrameAskers&) = delete;

    // Forgets what was asked so far and keeps each showing component's painting now.
    void begin()
    {
        asked.clear();
        looks.clear();
        for (auto& component : watched)
            if (component != nullptr && component->isShowing() && ! component->getLocalBounds().isEmpty())
                looks[component.getComponent()] = component->createComponentSnapshot (component->getLocalBounds(), false);
    }

    // Each component that asked since begin(), how often, and whether its painting is another now.
    std::string report() const
    {
        std::map<juce::Component*, int> times;
        for (auto* component : asked)
            ++times[component];
        std::ostringstream out;
        for (const auto& [component, count] : times)
        {
            const auto look = looks.find (component);
            const bool changed = look == looks.end()
                                 || ! samePicture (look->second, component->createComponentSnapshot (component->getLocalBounds(), false));
            const auto* timer = dynamic_cast<const juce::Timer*> (component);
            out << "\n  " << nameOf (*component) << " asked " << count << (count == 1 ? " time, " : " times, ")
                << (changed ? "its painting changed" : "for nothing that changed")
                << (timer != nullptr && timer->isTimerRunning() ? ", its timer running" : "");
        }
        return out.str();
    }

    bool anyAsked() const { return ! asked.empty(); }

private:
    // Paints its component as the component paints without one; notes every repaint on the way to
    // the context.
    struct Note : juce::CachedComponentImage
    {
        Note (juce::Component& owner, FrameAskers& notes) : component (owner), askers (notes) {}
        void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
        bool invalidateAll() override { return askers.note (component); }
        bool invalidate (const juce::Rectangle<int>&) override { return askers.note (component); }
        void releaseResources() override {}

        juce::Component& component;
        FrameAskers& askers;
    };

    bool note (juce::Component& component)
    {
        // A repaint goes up through each parent on its way to the context: only the component it
        // started from asked.
        const bool passedUp = &component == passing;
        passing = component.getParentComponent();
        if (! passedUp && component.isShowing())
        {
            asked.push_back (&component);
            asks.fetch_add (1);
        }
        return true; // the repaint goes on to the parent, and so to the context
    }

    static std::string nameOf (const juce::Component& component)
    {
        int status = 0;
        char* demangled = abi::__cxa_demangle (typeid (component).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled != nullptr ? demangled : typeid (component).name();
        std::free (demangled);
        if (component.getComponentID().isNotEmpty())
            name += " \"" + component.getComponentID().toStdString() + "\"";
        else if (component.getName().isNotEmpty())
            name += " \"" + component.getName().toStdString() + "\"";
        return name + " at " + component.getBoundsInParent().toString().toStdString();
    }

    std::atomic<int>& asks;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;
    std::vector<juce::Component*> asked;
    juce::Component* passing = nullptr; // the parent the last noted repaint goes on to
    std::map<juce::Component*, juce::Image> looks;
};

// Opens the edition's editor over the processor with the "Still" landscape, the pointer away from
// it, and lets it settle: its still shows, the face has taken the keyboard (its one-shot focus),
// the status timer has ticked twice (the memory reading among its first steps), and the context
// has drawn everything asked for, with two more ticks without an ask or a frame. Then, over six
// ticks of the status timer (a second and a half), the context draws no frame and no component
// asks for one; a parameter of a face control moved by the host, and then a level on the output
// meter, each bring a frame. Each frame at rest is told with what asked for it.
template <typename Editor>
void restsWithoutFrames (kestruneamp::AmpProcessor& processor)
{
    constexpr int eventWait = 60000; // each wait ends as soon as its event is in
    // The pointer off the window: a control under it glows, as a user's hover makes it.
    ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    input.move ({ 635, 475 });
    wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).set ("landscape", "still");
    auto editor = std::make_unique<FramesCounted<Editor>> (processor);
    editor->setSize (624, 351); // the virtual screen is 640 × 480
    FrameAskers askers (*editor, editor->asksSoFar);
    const ConsoleWindow window (*editor);

    auto& glass = *editor->windscreen;
    // The still: the edition's picture, or the scene's frame captured once, after which the glass
    // leaves the GL.
    ASSERT_TRUE (runMessagesUntil (
        [&] { return editor->glContext.isAttached() && glass.status().width > 0 && ! glass.isAttached() && editor->frames.load() > 0; },
        eventWait))
        << "the glass shows no still: " << glass.status().message;
    ASSERT_EQ (glass.mode(), 2);
    ASSERT_TRUE (runMessagesUntil ([&] { return editor->hasKeyboardFocus (true) && editor->status.ticks >= 2; }, eventWait))
        << "the console took no keyboard, or its status timer did not tick";
    // Settled once the context has drawn all that was asked and two ticks went by without an ask
    // or a frame: a lit key's spring, say, carries it to its place at the frames' pace, which a busy
    // machine slows, and a repaint asked while the context was starting a frame brings one more.
    // A console that keeps asking goes on to the check, which tells what asked.
    const auto settle = [&] {
        const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (eventWait);
        while (juce::Time::getMillisecondCounter() < until)
        {
            ASSERT_TRUE (runMessagesUntil ([&] { return editor->asksDrawn() == editor->asksSoFar.load(); }, eventWait))
                << "the context did not draw what was asked";
            const int asked = editor->asksSoFar.load(), drawn = editor->frames.load(), tick = editor->status.ticks;
            const auto quiet = [&] { return editor->asksSoFar.load() == asked && editor->frames.load() == drawn; };
            ASSERT_TRUE (runMessagesUntil ([&] { return editor->status.ticks >= tick + 2 || ! quiet(); }, eventWait))
                << "the status timer stopped";
            if (quiet())
                return;
        }
    };
    settle();
    if (::testing::Test::HasFatalFailure())
        return;

    askers.begin();
    const int atRest = editor->frames.load(), unaskedAtRest = editor->unasked.load();
    const int tick = editor->status.ticks;
    ASSERT_TRUE (runMessagesUntil ([&] { return editor->status.ticks >= tick + 6; }, eventWait)) << "the status timer stopped";
    EXPECT_EQ (editor->frames.load() - atRest, 0) << "frames of a console at rest, " << editor->unasked.load() - unaskedAtRest
                                                  << " of them asked for by nothing on the face" << askers.report();
    EXPECT_FALSE (askers.anyAsked()) << "repaints asked at rest:" << askers.report();

    auto* trim = processor.parameter ("out_trim");
    ASSERT_NE (trim, nullptr);
    const int beforeControl = editor->frames.load();
    trim->setValueNotifyingHost (trim->getValue() < 0.5f ? 0.9f : 0.1f);
    EXPECT_TRUE (runMessagesUntil ([&] { return editor->frames.load() > beforeControl; }, eventWait)) << "a control's change showed no frame";

    settle();
    if (::testing::Test::HasFatalFailure())
        return;
    const int beforeLevel = editor->frames.load();
    processor.renderChain().published().meters.outputLevelDb.store (-6.0f);
    EXPECT_TRUE (runMessagesUntil ([&] { return editor->frames.load() > beforeLevel; }, eventWait)) << "the output level showed no frame";

    editor->glContext.detach();
}
} // namespace kestrune::testing::console
