#include "TestProducts.h"
#include "processor/SavedState.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
juce::ValueTree stateUsing (const juce::String& key)
{
    juce::ValueTree state (savedstate::stateType);
    if (key.isNotEmpty())
        state.setProperty ("cab_ir_user", key, nullptr);
    return state;
}

// A workspace tree with a live state and three slot states.
juce::ValueTree workspaceOf (const juce::ValueTree& live, std::initializer_list<juce::ValueTree> slots)
{
    juce::ValueTree root ("Workspace"), liveChild ("Live"), snaps ("Snaps");
    liveChild.appendChild (live, nullptr);
    int i = 1;
    for (const auto& slot : slots)
    {
        juce::ValueTree snap ("Snap");
        snap.setProperty ("i", i++, nullptr);
        snap.appendChild (slot, nullptr);
        snaps.appendChild (snap, nullptr);
    }
    root.appendChild (liveChild, nullptr);
    root.appendChild (snaps, nullptr);
    return root;
}

juce::MemoryBlock bytes (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}
} // namespace

TEST (SavedState, embedsEachUserImpulseResponseOnceAndFactoryOnesNever)
{
    EmbeddedIrs table;
    const auto kick = table.add (bytes ("kick"));
    const auto snare = table.add (bytes ("snare"));

    auto tree = workspaceOf (stateUsing (kick), { stateUsing (snare), stateUsing (kick), stateUsing ("0000000000000000-9") });
    savedstate::embedIrs (tree, table);

    const auto embedded = tree.getChild (tree.getNumChildren() - 1);
    ASSERT_TRUE (embedded.hasType ("EmbeddedIRs"));
    ASSERT_EQ (embedded.getNumChildren(), 2); // the unknown key is left out
    EXPECT_EQ (*embedded.getChild (0).getProperty ("data").getBinaryData(), bytes ("kick"));
    EXPECT_EQ (*embedded.getChild (1).getProperty ("data").getBinaryData(), bytes ("snare"));
    EXPECT_EQ (embedded.getChild (0).getNumProperties(), 1);

    auto factoryOnly = workspaceOf (stateUsing ({}), { stateUsing ({}) });
    savedstate::embedIrs (factoryOnly, table);
    EXPECT_FALSE (factoryOnly.getChildWithName ("EmbeddedIRs").isValid());
}

TEST (SavedState, restoringEmbeddedFilesEntersThemAndAlwaysRemovesTheirTrees)
{
    auto tree = stateUsing ({});
    juce::ValueTree embedded ("EmbeddedIRs");
    for (const auto& data : { juce::var (bytes ("kick")), juce::var (juce::MemoryBlock (EmbeddedIrs::maxBytes + 1, true)),
                              juce::var (juce::MemoryBlock()), juce::var ("text, not bytes") })
    {
        juce::ValueTree ir ("IR");
        ir.setProperty ("data", data, nullptr);
        embedded.appendChild (ir, nullptr);
    }
    tree.appendChild (embedded, nullptr);
    tree.appendChild (embedded.createCopy(), nullptr);

    EmbeddedIrs table;
    savedstate::restoreEmbeddedIrs (tree, table);
    EXPECT_EQ (tree.getNumChildren(), 0);
    EXPECT_EQ (table.size(), 1u);
    EXPECT_NE (table.find (EmbeddedIrs::keyOf (bytes ("kick"))), nullptr);
}

TEST (SavedState, aTreeBelongsToTheBassChainOnlyWhenItSaysSo)
{
    const auto& bass = kestrune::testing::freshProduct ("Bass");
    const auto& guitar = kestrune::testing::freshProduct ("Guitar", 2);

    auto tree = stateUsing ({});
    EXPECT_FALSE (savedstate::chainMatches (tree, bass));
    EXPECT_TRUE (savedstate::chainMatches (tree, guitar));

    savedstate::tagProduct (tree, bass);
    EXPECT_EQ (tree.getProperty ("product").toString(), bass.name);
    EXPECT_EQ (tree.getProperty ("chain").toString(), "bass");
    EXPECT_TRUE (savedstate::chainMatches (tree, bass));
    EXPECT_FALSE (savedstate::chainMatches (tree, guitar));

    savedstate::stripProductTags (tree);
    EXPECT_EQ (tree.getNumProperties(), 0);
}

TEST (SavedState, restoresWorkspacesWhoseLiveStateComesFirstAndBareStates)
{
    auto withLive = [] (juce::ValueTree first) {
        juce::ValueTree root ("Workspace"), live ("Live");
        if (first.isValid())
            live.appendChild (first, nullptr);
        root.appendChild (live, nullptr);
        return root;
    };

    EXPECT_TRUE (savedstate::isRestorable (withLive (stateUsing ({}))));
    EXPECT_TRUE (savedstate::isRestorable (stateUsing ({})));
    EXPECT_FALSE (savedstate::isRestorable (withLive ({})));
    EXPECT_FALSE (savedstate::isRestorable (withLive (juce::ValueTree ("PARAM"))));
    EXPECT_FALSE (savedstate::isRestorable (juce::ValueTree ("Preset")));
}

TEST (SavedState, theInputModeTravelsByName)
{
    const struct
    {
        const char* text;
        std::optional<std::int32_t> mode;
    } cases[] {
        { "left", 0 },
        { "right", 1 },
        { "both", 2 },
        { "Both", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("Workspace");
        tree.setProperty ("input", c.text, nullptr);
        EXPECT_EQ (savedstate::inputModeOf (tree), c.mode) << c.text;
    }

    EXPECT_EQ (savedstate::inputTag (2), "both");
    EXPECT_EQ (savedstate::inputTag (3), "");
    EXPECT_EQ (savedstate::inputTag (-1), "");
}

TEST (SavedState, wholeNumbersAreReadAsTheFrameworkReadsThemWithoutOverflowing)
{
    const struct
    {
        juce::var value;
        int number;
    } cases[] {
        { "  7", 7 },
        { "-3x", -3 },
        { "x", 0 },
        { "4294967297", 1 },
        { "-2147483648", std::numeric_limits<int>::min() },
        { 29, 29 },
        { 2.9, 2 },
        { -2.9, -2 },
        { 1.0e300, std::numeric_limits<int>::max() },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { juce::var(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (savedstate::wholeNumber (c.value), c.number) << c.value.toString();
}

TEST (SavedState, flagsAreReadAsTheFrameworkReadsThemWithoutOverflowing)
{
    const std::pair<juce::var, bool> cases[] {
        { "-2147483648", true },
        { " 2", true },
        { "0", false },
        { "True", true },
        { "yes", true },
        { "no", false },
        { 0.5, true },
        { 0, false },
        { juce::var(), false },
    };
    for (const auto& [value, on] : cases)
        EXPECT_EQ (savedstate::flag (value), on) << value.toString();
}

TEST (SavedState, aPresetLeavesOutWhatOnlyThisMachineKnows)
{
    auto state = stateUsing ("key");
    for (const char* id : { "preamp_device_dev", "preamp_meas1_pos", "preamp_meas6_pos", "cab_ir_name", "cab_ir_from" })
        state.setProperty (id, "x", nullptr);
    state.setProperty ("cab_opening", 29, nullptr);

    savedstate::stripMachineProperties (state);
    EXPECT_EQ (state.getNumProperties(), 1);
    EXPECT_TRUE (state.hasProperty ("cab_opening"));
}
