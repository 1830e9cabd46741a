#include "SavedState.h"

#include "tables/Choices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp::savedstate
{
namespace
{
const juce::Identifier embeddedType ("EmbeddedIRs");
const juce::Identifier irType ("IR");
const juce::Identifier dataKey ("data");
const juce::Identifier productKey ("product");
const juce::Identifier chainKey ("chain");
const juce::Identifier inputKey ("input");

int wholeNumberOfText (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::uint32 magnitude = 0;
    for (auto c = p.getAndAdvance(); c >= '0' && c <= '9'; c = p.getAndAdvance())
        magnitude = magnitude * 10 + static_cast<juce::uint32> (c - '0');

    return static_cast<int> (negative ? 0u - magnitude : magnitude);
}
} // namespace

int wholeNumber (const juce::var& value)
{
    if (value.isString())
        return wholeNumberOfText (value.toString());

    if (value.isInt() || value.isBool())
        return static_cast<int> (value);

    if (! value.isInt64() && ! value.isDouble())
        return 0;

    const auto number = static_cast<double> (value);
    if (! std::isfinite (number))
        return 0;

    const double limited = std::clamp (std::trunc (number), static_cast<double> (std::numeric_limits<int>::min()),
                                       static_cast<double> (std::numeric_limits<int>::max()));
    return static_cast<int> (limited);
}

bool flag (const juce::var& value)
{
    if (! value.isString())
        return static_cast<bool> (value);
    const auto text = value.toString().trim();
    return wholeNumber (value) != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
}

void forEachState (juce::ValueTree tree, const std::function<void (juce::ValueTree&)>& visit)
{
    if (tree.hasType (stateType))
    {
        visit (tree);
        return;
    }

    for (auto child : tree)
        forEachState (child, visit);
}

void forEachTree (juce::ValueTree tree, const std::function<void (juce::ValueTree&)>& visit)
{
    visit (tree);

    for (auto child : tree)
        forEachTree (child, visit);
}

juce::ValueTree parameterChild (const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (child.getProperty (idKey).toString() == id)
            return child;

    return {};
}

void tagProduct (juce::ValueTree& tree, const Product& product)
{
    tree.setProperty (productKey, juce::String::fromUTF8 (product.name), nullptr);
    tree.setProperty (chainKey, product.chainKind == 1 ? "bass" : "guitar", nullptr);
}

void stripProductTags (juce::ValueTree& tree)
{
    tree.removeProperty (productKey, nullptr);
    tree.removeProperty (chainKey, nullptr);
}

bool chainMatches (const juce::ValueTree& tree, const Product& product)
{
    return (tree.getProperty (chainKey).toString() == "bass") == (product.chainKind == 1);
}

bool isRestorable (const juce::ValueTree& tree)
{
    if (tree.hasType (stateType))
        return true;

    const auto live = tree.getChildWithName (liveType);
    return tree.hasType (workspaceType) && live.getNumChildren() > 0 && live.getChild (0).hasType (stateType);
}

std::optional<std::int32_t> inputModeOf (const juce::ValueTree& tree)
{
    const auto index = choices::inputTags.indexOf (tree.getProperty (inputKey).toString());
    return index >= 0 ? std::optional<std::int32_t> (index) : std::nullopt;
}

juce::String inputTag (std::int32_t mode)
{
    return mode >= 0 && mode < choices::inputTags.size() ? choices::inputTags[mode] : juce::String();
}

void embedIrs (juce::ValueTree& tree, const EmbeddedIrs& table)
{
    juce::StringArray keys;
    forEachState (tree, [&keys] (juce::ValueTree& state) {
        const auto key = state.getProperty (userIrKey).toString();
        if (key.isNotEmpty())
            keys.addIfNotAlreadyThere (key);
    });

    juce::ValueTree embedded (embeddedType);
    for (const auto& key : keys)
    {
        if (const auto* bytes = table.find (key))
        {
            juce::ValueTree ir (irType);
            ir.setProperty (dataKey, *bytes, nullptr);
            embedded.appendChild (ir, nullptr);
        }
    }

    if (embedded.getNumChildren() > 0)
        tree.appendChild (embedded, nullptr);
}

void restoreEmbeddedIrs (juce::ValueTree& tree, EmbeddedIrs& table)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (! child.hasType (embeddedType))
            continue;

        for (const auto& ir : child)
            if (const auto* bytes = ir.getProperty (dataKey).getBinaryData())
                table.add (*bytes); // the table drops empty and oversized blocks

        tree.removeChild (i, nullptr);
    }
}

void stripMachineProperties (juce::ValueTree& state)
{
    state.removeProperty ("preamp_device_dev", nullptr);
    for (int n = 1; n <= 6; ++n)
        state.removeProperty ("preamp_meas" + juce::String (n) + "_pos", nullptr);

    state.removeProperty (userIrKey, nullptr);
    state.removeProperty (irNameKey, nullptr);
    state.removeProperty (irFromKey, nullptr);
}
} // namespace kestruneamp::savedstate
