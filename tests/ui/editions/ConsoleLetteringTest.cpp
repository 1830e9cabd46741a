// Every word the three console editions show at their opening size, measured in the typeface we
// ship: each text fits the box it is set in and keeps clear of the other words and of the controls.
// The face is measured in its design units, which the window scales as a whole.
#include "ChannelFixtures.h"
#include "EngineFixture.h"
#include "LetteringRecorder.h"
#include "ScopedVariable.h"

#include "editions/b/QuorEditor.h"
#include "editions/c/FathomelEditor.h"
#include "editions/d/CindralEditor.h"
#include "face/Readout.h"
#include "face/Legend.h"
#include "face/Picture.h"

#include <gtest/gtest.h>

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
// the typeface's metrics), the ink of its glyphs and its height.
struct Word
{
    juce::String text;
    const juce::Component* owner;
    juce::Rectangle<float> line;
    juce::Rectangle<float> ink;
    float height;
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
// as the face shows them: the picture's own drawing (which the screen shows from a cache) with its
// lettering, and every other visible component's paint; notes where each component lies.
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
            picture->paintPicture (g, 1.0f);
            picture->paintingLive = false;
            picture->paintLegends (g, 1.0f);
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
        const Word word { t.text, t.owner, line, ink.isEmpty() ? line : ink, t.font.getHeight() * scaleDown (t.transform) };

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

// The faults of the face's lettering, one line each: a text wider than its box, a text that
// leaves its widget, two words on one line closer than half the taller one's height, two words
// whose ink comes within 2 units, a word within 2 units of what a control draws, and a glyph
// drawn outside every text the face announced.
std::vector<std::string> letteringFaults (juce::Component& face)
{
    LetteringRecorder recorder (face.getLocalBounds().toFloat());
    std::map<const juce::Component*, juce::Rectangle<float>> homes;
    paintWords (face, {}, face.getLocalBounds().toFloat(), recorder, homes);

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
            if (control == nullptr || dynamic_cast<const face::Picture*> (control) != nullptr || isWordWidget (*control)
                || home == homes.end() || home->second.getWidth() * home->second.getHeight() > 0.25f * face::faceWidth * face::faceHeight
                || ! word.ink.expanded (2.0f).intersects (mark.ink) || within (control, word.owner) != within (word.owner, control))
                continue;
            // A widget's own marks may lie under its words (a key's body) but not beside or across them.
            if ((control == word.owner && mark.ink.contains (word.ink)) || ! told.insert ({ &word, control }).second)
                continue;
            fault (describe (word) + " on " + nameOf (control) + " [" + describe (mark.ink) + "]");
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
} // namespace

TEST (ConsoleLettering, everyWordFitsItsBoxAndKeepsClearOfTheOtherWordsAndTheControls)
{
    for (const auto& edition : consoleEditions())
    {
        SCOPED_TRACE (edition.name);
        const ScopedVariable art (edition.variable,
                                  juce::File (KESTRUNE_EDITION_ART).getChildFile (edition.folder).getFullPathName().toStdString());
        ConsoleProcessor processor (edition.product(), kestrune::testing::channels::devicesFor (edition.lineup()));
        const auto console = edition.open (*processor);
        ASSERT_EQ (console->getBounds(), juce::Rectangle<int> (0, 0, 1024, 576));

        // As it opens in the standalone application (the memory shown), and with its readings at
        // their widest and its lamps lit.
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
            const auto faults = letteringFaults (console->face);
            std::ostringstream lines;
            for (const auto& fault : faults)
                lines << "\n  " << fault;
            EXPECT_TRUE (faults.empty()) << (widest ? "widest readings, lamps lit:" : "opening:") << lines.str();
        }
    }
}
