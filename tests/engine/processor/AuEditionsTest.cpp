#include "processor/AuEditions.h"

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

TEST (AuEditions, eachSubtypeFindsItsEditionsRow)
{
    const struct
    {
        const char* subtype;
        const char* name;
    } cases[] {
        { "Kzex", "KestruneBass" },
        { "Qvxa", "QuorvaleBass" },
        { "Mtwp", "MarluneBass" },
        { "Cqlm", "CindralBass" },
    };

    for (const auto& c : cases)
    {
        const auto instance = instanceOf (c.subtype);
        EXPECT_STREQ (auEditionRow (&instance).productName, c.name);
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
}

TEST (AuEditions, subtypesAreComparedInTheOrderADCB)
{
    const char* order[] { "Kzex", "Cqlm", "Mtwp", "Qvxa" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ (auEditions[i].subtype, order[i]);
        EXPECT_STREQ (auEditions[i].category, "Fx|Distortion");
        EXPECT_STREQ (auEditions[i].tags[2], "amplifier");
        EXPECT_EQ (auEditions[i].tags[3], nullptr);
    }

    EXPECT_EQ (au::fourCharCode ("Kzex"), 0x4b7a6578u);
    EXPECT_EQ (au::fourCharText (au::fourCharCode ("Mtwp")), "Mtwp");
}
