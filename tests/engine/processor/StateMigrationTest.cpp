#include "processor/SavedState.h"
#include "processor/StateMigration.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
juce::ValueTree parameter (const char* id, const juce::var& value)
{
    juce::ValueTree p ("PARAM");
    p.setProperty ("id", id, nullptr);
    p.setProperty ("value", value, nullptr);
    return p;
}

juce::ValueTree stateWithCabinet (const juce::var& cabIr)
{
    juce::ValueTree state (savedstate::stateType);
    state.appendChild (parameter ("in_trim", "3"), nullptr);
    state.appendChild (parameter ("cab_ir", cabIr), nullptr);
    return state;
}

float valueOf (const juce::ValueTree& state, const char* id)
{
    return static_cast<float> (savedstate::parameterChild (state, id).getProperty ("value"));
}
} // namespace

TEST (CabDefaults, statesMoveFromTheirOpeningCabinetToRedGiant)
{
    const struct
    {
        juce::var opening;
        juce::var cabIr;
        float after;
    } cases[] {
        { juce::var(), "21", 29.0f }, // before "cab_opening": DARK MATTER was the opening cabinet
        { juce::var(), "21.4", 29.0f },
        { juce::var(), "5", 5.0f },
        { "7", "7", 29.0f },
        { "7", "21", 21.0f },
        { "29", "21", 21.0f }, // already up to date
        { "31", "31", 31.0f }, // not a factory cabinet
        { "-1", "0", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto state = stateWithCabinet (c.cabIr);
        if (! c.opening.isVoid())
            state.setProperty ("cab_opening", c.opening, nullptr);

        migration::applyCabDefaults (state, {});
        EXPECT_FLOAT_EQ (valueOf (state, "cab_ir"), c.after) << c.opening.toString() << " / " << c.cabIr.toString();
        EXPECT_EQ (state.getProperty ("cab_opening"), juce::var (29));
    }
}

TEST (CabDefaults, consoleEditionsMoveTheirNamedCabinetAndChannelRecords)
{
    auto makeState = [] {
        auto state = stateWithCabinet ("21");
        state.setProperty ("cab_ir_user", "old-key", nullptr);
        state.setProperty ("cab_ir_name", "02-dark-matter", nullptr);
        state.setProperty ("cab_ir_from", "Orange/02-dark-matter.wav", nullptr);

        juce::ValueTree channels ("Channels"), channel ("Channel"), other ("Channel");
        channels.setProperty ("cabinet", "02-dark-matter", nullptr);
        channel.setProperty ("cabinet", "02-dark-matter", nullptr);
        other.setProperty ("cabinet", "04-nebula", nullptr);
        channels.appendChild (channel, nullptr);
        channels.appendChild (other, nullptr);
        state.appendChild (channels, nullptr);
        return state;
    };

    // A bass edition has no factory file to embed: the state falls back to the factory choice.
    auto withoutFile = makeState();
    migration::applyCabDefaults (withoutFile, { true, [] { return juce::MemoryBlock(); }, nullptr });
    for (const char* id : { "cab_ir_user", "cab_ir_name", "cab_ir_from" })
        EXPECT_FALSE (withoutFile.hasProperty (id)) << id;

    const auto channels = withoutFile.getChildWithName ("Channels");
    EXPECT_EQ (channels.getProperty ("cabinet").toString(), "11-red-giant");
    EXPECT_EQ (channels.getChild (0).getProperty ("cabinet").toString(), "11-red-giant");
    EXPECT_EQ (channels.getChild (1).getProperty ("cabinet").toString(), "04-nebula");

    EmbeddedIrs table;
    const juce::MemoryBlock redGiant ("RIFF red giant", 14);
    auto withFile = makeState();
    migration::applyCabDefaults (withFile, { true, [&redGiant] { return redGiant; }, &table });
    EXPECT_EQ (withFile.getProperty ("cab_ir_user").toString(), EmbeddedIrs::keyOf (redGiant));
    EXPECT_EQ (withFile.getProperty ("cab_ir_name").toString(), "11-red-giant");
    EXPECT_EQ (withFile.getProperty ("cab_ir_from").toString(), "Orange/11-red-giant.wav");
    EXPECT_NE (table.find (EmbeddedIrs::keyOf (redGiant)), nullptr);

    // Edition A has no channel records and keeps its named cabinet.
    auto editionA = makeState();
    migration::applyCabDefaults (editionA, {});
    EXPECT_EQ (editionA.getProperty ("cab_ir_name").toString(), "02-dark-matter");
    EXPECT_EQ (editionA.getChildWithName ("Channels").getProperty ("cabinet").toString(), "02-dark-matter");
}

TEST (CabDefaults, everyStateOfAWorkspaceIsBroughtUpToDate)
{
    juce::ValueTree root ("Workspace"), live ("Live"), snaps ("Snaps"), snap ("Snap");
    live.appendChild (stateWithCabinet ("21"), nullptr);
    snap.appendChild (stateWithCabinet ("21"), nullptr);
    snaps.appendChild (snap, nullptr);
    root.appendChild (live, nullptr);
    root.appendChild (snaps, nullptr);

    migration::applyCabDefaults (root, {});
    EXPECT_FLOAT_EQ (valueOf (live.getChild (0), "cab_ir"), 29.0f);
    EXPECT_FLOAT_EQ (valueOf (snap.getChild (0), "cab_ir"), 29.0f);
}

TEST (LegacyState, theLegacyOffsetMovesTrimAndGateWithinTheirRanges)
{
    auto state = stateWithCabinet ("0");
    state.appendChild (parameter ("gate_threshold", "-78"), nullptr);
    state.setProperty ("old_level", "6", nullptr);
    auto untouched = state.createCopy();

    migration::migrateLegacyState (untouched, nullptr);
    EXPECT_TRUE (untouched.hasProperty ("old_level"));

    migration::migrateLegacyState (state, "old_level");
    EXPECT_FLOAT_EQ (valueOf (state, "in_trim"), -3.0f);
    EXPECT_FLOAT_EQ (valueOf (state, "gate_threshold"), -80.0f);
    EXPECT_FALSE (state.hasProperty ("old_level"));

    auto withoutParameter = state.createCopy();
    migration::offsetParamValue (withoutParameter, "missing", 5.0f, -10.0f, 10.0f);
    EXPECT_TRUE (withoutParameter.isEquivalentTo (state));
}
