// Every word the three console editions show, at their opening size and at full screen, measured in
// the typeface we ship: each text fits the box it is set in, keeps clear of the other words and of
// the controls, and keeps the letter shapes of the words beside it; the switches' hover captions
// stay inside the window and off the cabinet screen. The face is painted as the window scales it
// and measured in its design units.
#include "ChannelFixtures.h"
#include "EngineFixture.h"
#include "LetteringRecorder.h"
#include "ScopedVariable.h"
#include "SyntheticInput.h"

#include "editions/b/QuorEditor.h"
#include "editions/c/FathomelEditor.h"
#include "editions/d/CindralEditor.h"
#include "face/Readout.h"
#include "face/Legend.h"
#include "face/Picture.h"
#include "face/SlideSwitch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace kestruneamp;
using kestrune::testing::ConsoleProcessor;
using kestrune::testing::LetteringRecorder;
using kestrune::testing::ScopedVariable;

namespace
{
// A text as the face shows it, in face units: the line it takes (its glyphs' advance boxes, from
// the typeface's metrics), the ink of its glyphs, its height and the width its letters are drawn at
// for their height (1 unsqueezed).
struct Word
{
    juce::String text;
    const juce::Component* owner;
    juce::Rectangle<float> line;
    juce::Rectangle<float> ink;
    float height;
    float shape;
};

// The component's class, without its namespaces, and its id.
juce::String nameOf (const juce::Component* component)
{
    if (component == nullptr)
        return "?";
    int status = 0;
    char* plain = abi::__cxa_demangle (typeid (*component).name(), nullptr, nullptr, &status);
    const juce::String type = status == 0 ? juce::String (plain) : juce::String (typeid (*component).name());
    std::free (plain);
    const auto id = component->getComponentID();
    return type.fromLastOccurrenceOf ("::", false, false) + (id.isNotEmpty() ? " " + id : juce::String());
}

juce::String describe (juce::Rectangle<float> r)
{
    return juce::String (r.getX(), 1) + ", " + juce::String (r.getY(), 1) + ", " + juce::String (r.getWidth(), 1) + " x "
           + juce::String (r.getHeight(), 1);
}

juce::String describe (const Word& word)
{
    return nameOf (word.owner) + " \"" + word.text + "\" [" + describe (word.line) + "]";
}

bool isWordWidget (const juce::Component& component)
{
    return dynamic_cast<const face::Legend*> (&component) != nullptr || dynamic_cast<const cindral::Readout*> (&component) != nullptr;
}

bool within (const juce::Component* inner, const juce::Component* outer)
{
    for (auto* c = inner; c != nullptr; c = c->getParentComponent())
        if (c == outer)
            return true;
    return false;
}

// Paints the component and what it holds, each alone and clipped to its bounds, into the recorder
// as the window shows them: the picture's own drawing (which the screen shows from a cache made at
// the window's scale) with its lettering, and every other visible component's paint; notes where
// each component lies.
void paintWords (juce::Component& component, const juce::AffineTransform& toFace, juce::Rectangle<float> parentClip,
                 LetteringRecorder& recorder, std::map<const juce::Component*, juce::Rectangle<float>>& homes)
{
    const auto bounds = component.getLocalBounds().toFloat().transformedBy (toFace);
    const auto clip = bounds.getIntersection (parentClip);
    if (! component.isVisible() || component.getAlpha() <= 0.0f || clip.isEmpty())
        return;
    homes[&component] = bounds;

    recorder.startPainting (&component, toFace, clip);
    {
        juce::Graphics g (recorder);
        if (auto* picture = dynamic_cast<face::Picture*> (&component))
        {
            picture->paintingLive = true;
            const auto scale = recorder.getPhysicalPixelScaleFactor();
            picture->paintPicture (g, scale);
            picture->paintingLive = false;
            picture->paintLegends (g, scale);
            picture->paintOver (g);
        }
        else
            component.paint (g);
    }
    for (auto* child : component.getChildren())
        paintWords (*child,
                    juce::AffineTransform::translation (child->getPosition().toFloat()).followedBy (child->getTransform()).followedBy (toFace),
                    clip, recorder, homes);
    recorder.startPainting (&component, toFace, clip);
    juce::Graphics g (recorder);
    component.paintOverChildren (g);
}

float scaleDown (const juce::AffineTransform& t)
{
    return std::hypot (t.mat01, t.mat11);
}

float scaleAcross (const juce::AffineTransform& t)
{
    return std::hypot (t.mat00, t.mat10);
}

// What the recorder kept, from the window's coordinates back into the face's.
void intoFaceUnits (LetteringRecorder& recorder, std::map<const juce::Component*, juce::Rectangle<float>>& homes,
                    const juce::AffineTransform& toWindow)
{
    const auto back = toWindow.inverted();
    for (auto& t : recorder.texts)
    {
        t.transform = t.transform.followedBy (back);
        t.clip = t.clip.transformedBy (back);
    }
    for (auto* marks : { &recorder.glyphs, &recorder.marks })
        for (auto& mark : *marks)
            mark.ink = mark.ink.transformedBy (back);
    for (auto& [component, home] : homes)
        home = home.transformedBy (back);
}

// The words the face shows, each once (an edge copy a unit beside a text merges into it), and the
// fault of every text wider than its box.
std::vector<Word> wordsOf (const LetteringRecorder& recorder, std::vector<std::string>& faults)
{
    std::vector<Word> words;
    for (const auto& t : recorder.texts)
    {
        if (t.text.trim().isEmpty())
            continue;
        const auto width = LetteringRecorder::widthOf (t);
        if (width > t.box.getWidth() + 0.05f)
            faults.push_back ((nameOf (t.owner) + ": \"" + t.text + "\" " + juce::String (width, 1) + " wide in a box "
                               + juce::String (t.box.getWidth(), 1) + " wide")
                                  .toStdString());
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (t.font, t.text, 0.0f, 0.0f);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), t.box.getX(), t.box.getY(), t.box.getWidth(), t.box.getHeight(),
                              t.justification);
        const auto line = glyphs.getBoundingBox (0, -1, true).transformedBy (t.transform);
        if (! line.intersects (t.clip))
            continue;

        juce::Rectangle<float> ink;
        for (const auto& glyph : recorder.glyphs)
            if (glyph.owner == t.owner && line.expanded (2.0f).contains (glyph.ink))
                ink = ink.isEmpty() ? glyph.ink : ink.getUnion (glyph.ink);
        const auto height = scaleDown (t.transform);
        const Word word { t.text, t.owner, line, ink.isEmpty() ? line : ink, t.font.getHeight() * height,
                          height > 0.0f ? t.font.getHorizontalScale() * scaleAcross (t.transform) / height : 1.0f };

        const auto copy = std::find_if (words.begin(), words.end(), [&word] (const Word& w) {
            return w.owner == word.owner && w.text == word.text && std::abs (w.line.getWidth() - word.line.getWidth()) < 0.05f
                   && std::abs (w.line.getX() - word.line.getX()) < 1.55f && std::abs (w.line.getY() - word.line.getY()) < 1.55f;
        });
        if (copy != words.end())
            *copy = word; // the text drawn last stands for its copies
        else
            words.push_back (word);
    }
    return words;
}

// The faults of the face's lettering as its window shows it, one line each: a text wider than its
// box, a text that leaves its widget, two words on one line closer than half the taller one's
// height, two neighbours of one height on one line of the picture's lettering whose letters differ
// in width by more than a tenth (one squeezed beside the other), two words whose ink comes within
// 2 units, a word within 2 units of what a control draws or, beside it on its line, within 0.4 of
// its height (a letter's room) of what its own widget draws (its housing), and a glyph drawn
// outside every text the face announced.
std::vector<std::string> letteringFaults (juce::Component& face)
{
    const auto toWindow = face.getTransform();
    const auto shown = face.getLocalBounds().toFloat().transformedBy (toWindow);
    LetteringRecorder recorder (shown);
    std::map<const juce::Component*, juce::Rectangle<float>> homes;
    paintWords (face, toWindow, shown, recorder, homes);
    intoFaceUnits (recorder, homes, toWindow);

    std::vector<std::string> faults;
    const auto words = wordsOf (recorder, faults);
    const auto fault = [&faults] (const juce::String& text) { faults.push_back (text.toStdString()); };

    for (const auto& word : words)
    {
        const auto home = homes.find (word.owner);
        if (dynamic_cast<const face::Picture*> (word.owner) == nullptr && home != homes.end()
            && (word.line.getX() < home->second.getX() - 0.05f || word.line.getRight() > home->second.getRight() + 0.05f
                || ! home->second.expanded (0.05f).contains (word.ink)))
            fault (describe (word) + " leaves its widget [" + describe (home->second) + "]");
    }

    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j)
        {
            const auto& a = words[i];
            const auto& b = words[j];
            const auto across = std::max (a.line.getX(), b.line.getX()) - std::min (a.line.getRight(), b.line.getRight());
            const auto down = std::max (a.ink.getY(), b.ink.getY()) - std::min (a.ink.getBottom(), b.ink.getBottom());
            const auto needed = 0.5f * std::max (a.height, b.height);
            if (down < 0.0f && across < needed)
                fault (describe (a) + " and " + describe (b) + " on one line: " + juce::String (across, 1) + " apart, " + juce::String (needed, 1)
                       + " needed");
            else if (a.owner == b.owner && dynamic_cast<const face::Picture*> (a.owner) != nullptr
                     && down < -0.5f * std::min (a.ink.getHeight(), b.ink.getHeight()) && across < 2.0f * std::max (a.height, b.height)
                     && std::abs (a.height - b.height) <= 0.02f * std::max (a.height, b.height)
                     && std::min (a.shape, b.shape) < 0.9f * std::max (a.shape, b.shape))
                fault (describe (a) + " and " + describe (b) + " side by side: letters at " + juce::String (a.shape, 2) + " and "
                       + juce::String (b.shape, 2) + " of their width");
            else if (down >= 0.0f && down < 2.0f && a.ink.expanded (2.0f).intersects (b.ink))
                fault (describe (a) + " and " + describe (b) + " touch: " + juce::String (down, 1) + " apart");
        }

    // The controls: what the components other than the picture, the word widgets and the backdrops
    // (the glass, anything over a quarter of the face) draw, but their glyphs; a word's own widget
    // among them.
    std::set<std::pair<const Word*, const juce::Component*>> told;
    for (const auto& word : words)
        for (const auto& mark : recorder.marks)
        {
            const auto* control = mark.owner;
            const auto home = homes.find (control);
            const auto level = std::min (word.ink.getBottom(), mark.ink.getBottom()) - std::max (word.ink.getY(), mark.ink.getY());
            const auto apart = std::max (word.ink.getX(), mark.ink.getX()) - std::min (word.ink.getRight(), mark.ink.getRight());
            const bool beside = control == word.owner && level > 0.0f && apart < 0.4f * word.height;
            if (control == nullptr || dynamic_cast<const face::Picture*> (control) != nullptr || isWordWidget (*control)
                || home == homes.end() || home->second.getWidth() * home->second.getHeight() > 0.25f * face::faceWidth * face::faceHeight
                || ! (beside || word.ink.expanded (2.0f).intersects (mark.ink)) || within (control, word.owner) != within (word.owner, control))
                continue;
            // A widget's own marks may lie under its words (a key's body) but not beside or across them.
            if ((control == word.owner && mark.ink.contains (word.ink)) || ! told.insert ({ &word, control }).second)
                continue;
            fault (describe (word) + " on " + nameOf (control) + " [" + describe (mark.ink) + "], " + juce::String (apart, 1) + " apart");
        }

    for (const auto& glyph : recorder.glyphs)
        if (std::none_of (words.begin(), words.end(), [&glyph] (const Word& w) { return w.owner == glyph.owner && w.line.expanded (2.0f).contains (glyph.ink); }))
            fault (nameOf (glyph.owner) + ": a glyph at [" + describe (glyph.ink) + "] outside every announced text");
    return faults;
}

struct Edition
{
    const char* name;
    const char* variable;
    const char* folder;
    std::function<const Product&()> product;
    std::function<const channels::Lineup&()> lineup;
    std::function<std::unique_ptr<face::Console> (AmpProcessor&)> open;
};

std::vector<Edition> consoleEditions()
{
    return { { "B", "QUOR_ART_DIR", "QuorvaleBass", kestrune::testing::quorProduct, quor::lineup,
               [] (AmpProcessor& p) { return std::make_unique<quor::QuorEditor> (p); } },
             { "C", "FATHOMEL_ART_DIR", "MarluneBass", kestrune::testing::fathomelProduct, fathomel::lineup,
               [] (AmpProcessor& p) { return std::make_unique<fathomel::FathomelEditor> (p); } },
             { "D", "CINDRAL_ART_DIR", "CindralBass", kestrune::testing::cindralProduct, cindral::lineup,
               [] (AmpProcessor& p) { return std::make_unique<cindral::CindralEditor> (p); } } };
}
// An edition's console over its line-up's devices and the build's generated art.
struct OpenConsole
{
    explicit OpenConsole (const Edition& edition)
        : art (edition.variable, juce::File (KESTRUNE_EDITION_ART).getChildFile (edition.folder).getFullPathName().toStdString()),
          processor (edition.product(), kestrune::testing::channels::devicesFor (edition.lineup())),
          console (edition.open (*processor))
    {
    }

    ScopedVariable art;
    ConsoleProcessor processor;
    std::unique_ptr<face::Console> console;
};

// The window's opening size and full screen.
const std::array<juce::Point<int>, 2> windowSizes { { { 1024, 576 }, { 1920, 1080 } } };
} // namespace

TEST (ConsoleLettering, everyWordFitsItsBoxAndKeepsClearOfTheOtherWordsAndTheControls)
{
    for (const auto& edition : consoleEditions())
    {
        SCOPED_TRACE (edition.name);
        const OpenConsole open (edition);
        const auto& console = open.console;
        ASSERT_EQ (console->getBounds(), juce::Rectangle<int> (0, 0, 1024, 576));

        // As it opens in the standalone application (the memory shown), and with its readings at
        // their widest and its lamps lit; at the opening size and at full screen.
        console->footprint = [] { return std::uint64_t { 231 } << 20; };
        for (int tick = 0; tick < 4; ++tick) // the memory reading is taken every fourth tick
            console->timerCallback();
        for (const bool widest : { false, true })
        {
            if (widest)
            {
                console->loadLegend.valueText = "100%";
                console->memoryLegend.valueText = face::Console::memoryText (999.0);
                for (auto& lamp : console->lamps)
                    lamp->shown = 1.0f;
            }
            for (const auto& size : windowSizes)
            {
                console->setSize (size.x, size.y);
                const auto faults = letteringFaults (console->face);
                std::ostringstream lines;
                for (const auto& fault : faults)
                    lines << "\n  " << fault;
                EXPECT_TRUE (faults.empty()) << (widest ? "widest readings, lamps lit" : "opening") << " at " << size.x << " x "
                                             << size.y << ":" << lines.str();
            }
        }
    }
}

// Under the pointer a slide switch names itself in the console's name tag: inside the window, clear
// of its edges, and off the cabinet screen, at the opening size and at full screen.
TEST (ConsoleLettering, theSwitchesHoverCaptionsStayInsideTheWindowAndOffTheCabinetScreen)
{
    for (const auto& edition : consoleEditions())
    {
        SCOPED_TRACE (edition.name);
        const OpenConsole open (edition);
        const auto& console = open.console;
        ASSERT_NE (console->cabinetChooser, nullptr);
        const auto screen = console->cabinetChooser->getBoundsInParent();
        for (const auto& size : windowSizes)
        {
            console->setSize (size.x, size.y);
            const auto window = console->getLocalBounds().toFloat();
            const auto toWindow = console->face.getTransform();
            int hinted = 0;
            for (auto* child : console->face.getChildren())
            {
                auto* slide = dynamic_cast<cindral::SlideSwitch*> (child);
                if (slide == nullptr || ! slide->isVisible() || ! slide->onHover)
                    continue;
                SCOPED_TRACE (slide->getComponentID() + " at " + juce::String (size.x) + " x " + juce::String (size.y));
                ++hinted;
                slide->mouseEnter (kestrune::testing::mouseEventAt (*slide, { 4.0f, 4.0f }));
                const auto& tag = console->nameTag;
                ASSERT_TRUE (tag.isVisible() && tag.text.isNotEmpty());
                const auto shown = tag.getBounds().toFloat().transformedBy (toWindow);
                EXPECT_TRUE (window.reduced (2.0f).contains (shown)) << describe (shown) << " in " << describe (window);
                EXPECT_FALSE (tag.getBounds().intersects (screen)) << describe (tag.getBounds().toFloat()) << " on "
                                                                   << describe (screen.toFloat());
                kestrune::testing::leave (*slide);
                EXPECT_FALSE (tag.isVisible());
            }
            EXPECT_GE (hinted, 2);
        }
    }
}
