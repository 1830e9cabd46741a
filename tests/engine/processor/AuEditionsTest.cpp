#include "processor/AmpProcessor.h"
#include "processor/AuEditions.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
au::ComponentInstanceRecord instanceOf (const char* subtype)
{
    au::ComponentInstanceRecord instance;
    instance.description = au::AudioComponentDescription { au::fourCharCode ("aufx"), au::fourCharCode (subtype), au::fourCharCode ("Vshl"), 0, 0 };
    return instance;
}

void expectFailedInitialisation (au::AudioComponentInstance instance)
{
    try
    {
        auEditionRow (instance);
        ADD_FAILURE() << "no exception";
    }
    catch (const ausdk::AUException& e)
    {
        EXPECT_EQ (e.status(), -10875);
        EXPECT_STREQ (e.what(), "OSStatus -10875");
    }
}
} // namespace

TEST (AuEditions, eachSubtypeOpensItsEdition)
{
    const struct { const char* subtype; const char* name; bool tunerSwitch; } cases[] {
        { "Kzex", "KestruneBass", false }, { "Qvxa", "QuorvaleBass", true },
        { "Mtwp", "MarluneBass", true }, { "Cqlm", "CindralBass", true },
    };

    for (const auto& c : cases)
    {
        const auto instance = instanceOf (c.subtype);
        const auto& row = auEditionRow (&instance);
        EXPECT_STREQ (row.productName, c.name);

        const auto processor = createAmpProcessor (row);
        ASSERT_NE (processor, nullptr);
        EXPECT_EQ (processor->getName(), c.name);
        EXPECT_EQ (processor->getProduct().tunerSwitch, c.tunerSwitch);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (processor.get()) % 64, 0u);
    }
}

TEST (AuEditions, anyOtherSubtypeFailsWithTheFailedInitialisationStatus)
{
    for (const auto* subtype : { "Kzey", "kzex", "Qvx", "????" })
    {
        const auto instance = instanceOf (subtype);
        expectFailedInitialisation (&instance);
    }

    const au::ComponentInstanceRecord undescribed;
    expectFailedInitialisation (&undescribed);
    expectFailedInitialisation (nullptr);
    EXPECT_THROW (createPluginProcessor (au::fourCharCode ("Xxxx")), ausdk::AUException);
}

TEST (AuEditions, subtypesAreComparedInTheOrderADCB)
{
    const char* order[] { "Kzex", "Cqlm", "Mtwp", "Qvxa" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ (auEditions[i].subtype, order[i]);
        EXPECT_STREQ (editionFactories[i].subtype, order[i]);
        EXPECT_STREQ (auEditions[i].category, "Fx|Distortion");
        EXPECT_STREQ (auEditions[i].tags[2], "amplifier");
        EXPECT_EQ (auEditions[i].tags[3], nullptr);
    }

    EXPECT_EQ (&editionFactories[1].product(), &cindral::product());
    EXPECT_EQ (&editionFactories[3].product(), &quor::product());
    EXPECT_EQ (au::fourCharCode ("Kzex"), 0x4b7a6578u);
    EXPECT_EQ (au::fourCharText (au::fourCharCode ("Mtwp")), "Mtwp");

    const AuEdition unknown { "Nobody", "Nope", "", "", nullptr };
    EXPECT_EQ (createAmpProcessor (unknown), nullptr);
}

TEST (AuEditions, thePluginCodeChoosesTheEditionThroughTheSameTable)
{
    EXPECT_EQ (createPluginProcessor (au::fourCharCode ("Mtwp"))->getName(), "MarluneBass");
}
