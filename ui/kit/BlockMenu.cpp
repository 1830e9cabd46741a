#include "BlockMenu.h"
#include "ParameterGesture.h"

#include "NumberText.h"
#include "ShowMenuAsync.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

namespace kestruneamp::bass
{
namespace
{
// The component a popup at the target is drawn inside: the nearest one at or above the target that
// an OpenGL context draws (its window's own painting lies under the context's surface, so a menu
// drawn there never shows), else the top-level window; none when the target is itself the top.
juce::Component* menuParent (juce::Component& target)
{
    for (auto* c = &target; c != nullptr; c = c->getParentComponent())
        if (juce::OpenGLContext::getContextAttachedTo (*c) != nullptr)
            return c;
    auto* top = target.getTopLevelComponent();
    return top != &target ? top : nullptr;
}

// The parameter's value in its own units.
float currentValue (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

// One complete gesture writing v (in the parameter's units); nothing when the id is unknown.
void gestureWrite (juce::AudioProcessorValueTreeState& state, const char* id, float v)
{
    writePlainAsGesture (state.getParameter (id), v);
}

bool matches (float current, float v)
{
    return std::abs (current - v) <= std::max (std::abs (v), 1.0f) * 0.005f;
}

std::vector<const char*> resetPrefixes (const juce::String& label)
{
    if (label == "COMP")
        return { "comp" };
    if (label == "OCTAVE")
        return { "octave" };
    if (label == "ENVELOPE")
        return { "filter" };
    if (label == "CHORUS")
        return { "chorus" };
    if (label == "DELAY")
        return { "delay" };
    if (label == "REVERB")
        return { "reverb" };
    if (label == "AMP")
        return { "preamp_", "amp_blend", "bass_hpf", "bass_lpf" };
    if (label == "CAB IR")
        return { "cab_trim" };
    if (label == "HPF")
        return { "bass_hpf" };
    if (label == "LPF")
        return { "bass_lpf" };
    return {};
}

struct Standard
{
    const char* header;
    const char* id;
    std::vector<float> values;
    float index;
};

void addStandards (Menu& m, juce::PopupMenu& into, juce::AudioProcessorValueTreeState& state, const char* choiceId,
                   const char* onId, const Standard (&standards)[2])
{
    const auto* choice = state.getParameter (choiceId);
    const auto selected = choice != nullptr ? static_cast<int> (std::lround (currentValue (*choice))) : 0;
    for (const auto& s : standards)
    {
        into.addSectionHeader (s.header);
        const auto index = s.index;
        addSteps (m, into, state, s.id, s.values, formatHz, selected == static_cast<int> (index),
                  [&state, choiceId, onId, index] {
                      gestureWrite (state, choiceId, index);
                      gestureWrite (state, onId, 1.0f);
                  });
    }
}

BlockMenuBuilder& blockMenuBuilder()
{
    static BlockMenuBuilder builder;
    return builder;
}
} // namespace

int Menu::add (std::function<void()> action)
{
    actions.push_back (std::move (action));
    return static_cast<int> (actions.size());
}

void addToggle (Menu& m, juce::PopupMenu& into, juce::AudioProcessorValueTreeState& state, const char* id,
                const juce::String& text)
{
    const auto* p = state.getParameter (id);
    const auto ticked = p != nullptr && currentValue (*p) > 0.5f;
    into.addItem (m.add ([&state, id, ticked] { gestureWrite (state, id, ticked ? 0.0f : 1.0f); }), text, true, ticked);
}

void addSteps (Menu& m, juce::PopupMenu& into, juce::AudioProcessorValueTreeState& state, const char* id,
               const std::vector<float>& values, const Formatter& format, bool tick, std::function<void()> after)
{
    const auto* p = state.getParameter (id);
    const auto c = p != nullptr ? currentValue (*p) : 0.0f;
    auto anyMatch = false;
    for (const auto v : values)
        anyMatch = anyMatch || matches (c, v);

    auto customAdded = false;
    auto matchedSoFar = false;
    const auto addCustom = [&] {
        into.addItem (m.add ({}), format (c) + " (custom)", false, true);
        customAdded = true;
    };
    for (const auto v : values)
    {
        if (tick && ! customAdded && ! matchedSoFar && v > c && ! anyMatch)
            addCustom();
        into.addItem (m.add ([&state, id, v, after] {
            gestureWrite (state, id, v);
            if (after)
                after();
        }),
                      format (v), true, tick && matches (c, v));
        matchedSoFar = matchedSoFar || matches (c, v);
    }
    if (tick && ! customAdded && ! anyMatch)
        addCustom();
}

void addStepsMenu (Menu& m, juce::AudioProcessorValueTreeState& state, const char* id, const juce::String& title,
                   const std::vector<float>& values, const Formatter& format)
{
    juce::PopupMenu sub;
    addSteps (m, sub, state, id, values, format, true, {});
    m.menu.addSubMenu (title, sub, true);
}

void addChoices (Menu& m, juce::AudioProcessorValueTreeState& state, const char* id, const juce::String& title)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    if (choice == nullptr)
        return;
    juce::PopupMenu sub;
    for (int i = 0; i < choice->choices.size(); ++i)
        sub.addItem (m.add ([&state, id, i] { gestureWrite (state, id, static_cast<float> (i)); }), choice->choices[i],
                     true, choice->getIndex() == i);
    m.menu.addSubMenu (title, sub, true);
}

void addReset (Menu& m, juce::AudioProcessorValueTreeState& state, const juce::String& label)
{
    const auto prefixes = resetPrefixes (label);
    std::vector<juce::String> kept;
    for (auto* parameter : state.processor.getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr)
            continue;
        const auto& id = withId->paramID;
        if (id.endsWith ("_on") || id.endsWith ("_present") || id.endsWith ("_device"))
            continue;
        for (const auto* prefix : prefixes)
            if (id.startsWith (prefix))
            {
                kept.push_back (id);
                break;
            }
    }
    if (kept.empty())
        return;

    m.menu.addSeparator();
    m.menu.addItem (m.add ([&state, kept] {
        for (const auto& id : kept)
            if (auto* p = state.getParameter (id))
            {
                p->beginChangeGesture();
                p->setValueNotifyingHost (p->getDefaultValue());
                p->endChangeGesture();
            }
    }),
                    "RESET");
}

void addHpf (Menu& m, juce::PopupMenu& into, juce::AudioProcessorValueTreeState& state)
{
    static const Standard standards[2] { { "5 STR", "bass_hpf_hz_5", { 18, 20, 22, 25, 28 }, 0.0f },
                                         { "4 STR", "bass_hpf_hz_4", { 28, 30, 32, 35, 40 }, 1.0f } };
    addStandards (m, into, state, "bass_hpf", "bass_hpf_on", standards);
}

void addLpf (Menu& m, juce::PopupMenu& into, juce::AudioProcessorValueTreeState& state)
{
    static const Standard standards[2] {
        { "FINGERS", "bass_lpf_hz_fingers", { 3500, 4000, 4500, 5000, 6000 }, 0.0f },
        { "SLAP", "bass_lpf_hz_slap", { 8000, 9000, 9500, 10500, 12000 }, 1.0f }
    };
    addStandards (m, into, state, "bass_lpf", "bass_lpf_on", standards);
}

void show (Menu menu, juce::Component* target)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (target);
    if (target != nullptr)
        if (auto* parent = menuParent (*target))
            options = options.withParentComponent (parent);

    showMenuAsync (menu.menu, options,
                   [actions = std::move (menu.actions), weak = juce::Component::SafePointer<juce::Component> (target)] (int r) {
                       if (weak == nullptr || r <= 0 || r > static_cast<int> (actions.size()))
                           return;
                       if (const auto& action = actions[static_cast<size_t> (r - 1)])
                           action();
                   });
}

void setBlockMenuBuilder (BlockMenuBuilder builder)
{
    blockMenuBuilder() = std::move (builder);
}

void openBlockMenu (juce::AudioProcessorValueTreeState& state, juce::Component& component, const juce::String& label)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (auto* opener = dynamic_cast<MenuOpener*> (c))
        {
            opener->openMenu (label);
            return;
        }

    Menu menu;
    if (const auto& builder = blockMenuBuilder())
        menu = builder (state, label);
    else
        addReset (menu, state, label);
    show (std::move (menu), &component);
}

juce::String formatHz (float hz)
{
    if (hz >= 1000.0f)
        return fixedText (hz / 1000.0, 1) + " kHz";
    return (hz < 10.0f ? fixedText (hz, 1) : generalText (hz, 6)) + " Hz";
}

juce::String formatMs (float ms)
{
    const auto v = static_cast<double> (ms);
    const auto oneDecimal = v < 10.0 && std::abs (v - std::round (v)) >= 0.0001;
    return (oneDecimal ? fixedText (v, 1) : generalText (v, 6)) + " ms";
}

juce::String formatPercent (float value)
{
    return juce::String (static_cast<long long> (std::nearbyint (value))) + " %";
}
} // namespace kestruneamp::bass
