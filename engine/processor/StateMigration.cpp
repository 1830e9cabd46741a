#include "StateMigration.h"

#include "SavedState.h"
#include "chain/Rounding.h"
#include "tables/Choices.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::migration
{
namespace
{
using savedstate::irFromKey;
using savedstate::irNameKey;
using savedstate::userIrKey;
using savedstate::valueKey;

const juce::Identifier openingKey ("cab_opening");
const juce::Identifier cabinetKey ("cabinet");

constexpr int openingIr = choices::defaultFactoryIr; // "RED GIANT"

juce::String fileOf (int row)
{
    return juce::String::fromUTF8 (choices::factoryIrs[static_cast<size_t> (row)].file);
}

// Editions with channel records: the state moves to the embedded default cabinet, and every
// channel record (a child, or a child of a child) that named the old cabinet names the new one.
void moveConsoleCabinet (juce::ValueTree& state, int from, const CabDefaults& edition)
{
    const auto oldFile = fileOf (from);
    const auto newFile = fileOf (openingIr);
    const auto oldName = oldFile.upToLastOccurrenceOf (".", false, false);
    const auto newName = newFile.upToLastOccurrenceOf (".", false, false);

    if (state.getProperty (irNameKey).toString() == oldName)
    {
        const auto bytes = edition.defaultIr ? edition.defaultIr() : juce::MemoryBlock();
        const auto key = bytes.isEmpty() || edition.table == nullptr ? juce::String() : edition.table->add (bytes);

        if (key.isNotEmpty())
        {
            state.setProperty (userIrKey, key, nullptr);
            state.setProperty (irNameKey, newName, nullptr);
            state.setProperty (irFromKey, state.getProperty (irFromKey).toString().replace (oldFile, newFile), nullptr);
        }
        else
        {
            state.removeProperty (userIrKey, nullptr);
            state.removeProperty (irNameKey, nullptr);
            state.removeProperty (irFromKey, nullptr);
        }
    }

    for (auto child : state)
    {
        if (child.getProperty (cabinetKey).toString() == oldName)
            child.setProperty (cabinetKey, newName, nullptr);

        for (auto grandchild : child)
            if (grandchild.getProperty (cabinetKey).toString() == oldName)
                grandchild.setProperty (cabinetKey, newName, nullptr);
    }
}

void applyToState (juce::ValueTree& state, const CabDefaults& edition)
{
    const int opening = state.hasProperty (openingKey) ? savedstate::wholeNumber (state.getProperty (openingKey))
                                                       : choices::cabIrTitles.indexOf ("DARK MATTER");

    if (opening >= 0 && opening < static_cast<int> (choices::factoryIrs.size()) && opening != openingIr)
    {
        auto cabIr = savedstate::parameterChild (state, "cab_ir");
        const auto value = static_cast<float> (static_cast<double> (cabIr.getProperty (valueKey)));
        if (cabIr.isValid() && std::isfinite (value) && roundHalfEven (value) == opening)
            cabIr.setProperty (valueKey, static_cast<double> (openingIr), nullptr);

        if (edition.consoleEdition)
            moveConsoleCabinet (state, opening, edition);
    }

    state.setProperty (openingKey, openingIr, nullptr);
}
} // namespace

void migrateLegacyState (juce::ValueTree& tree, const char* legacyProperty)
{
    if (legacyProperty == nullptr || *legacyProperty == 0)
        return;

    const juce::Identifier legacy (legacyProperty);
    savedstate::forEachTree (tree, [&legacy] (juce::ValueTree& node) {
        if (! node.hasType (savedstate::stateType) || ! node.hasProperty (legacy))
            return;

        const auto offset = -static_cast<float> (savedstate::wholeNumber (node.getProperty (legacy)));
        offsetParamValue (node, "in_trim", offset, -24.0f, 24.0f);
        offsetParamValue (node, "gate_threshold", offset, -80.0f, -10.0f);
        node.removeProperty (legacy, nullptr);
    });
}

void offsetParamValue (juce::ValueTree& node, const juce::String& id, float delta, float low, float high)
{
    auto parameter = savedstate::parameterChild (node, id);
    if (! parameter.isValid())
        return;

    const float sum = static_cast<float> (parameter.getProperty (valueKey)) + delta;
    parameter.setProperty (valueKey, static_cast<double> (std::clamp (sum, low, high)), nullptr);
}

void applyCabDefaults (juce::ValueTree& tree, const CabDefaults& edition)
{
    savedstate::forEachTree (tree, [&edition] (juce::ValueTree& node) {
        if (node.hasType (savedstate::stateType))
            applyToState (node, edition);
    });
}
} // namespace kestruneamp::migration
