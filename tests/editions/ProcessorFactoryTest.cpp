#include "editions/ProcessorFactory.h"
#include "editions/Products.h"
#include "processor/AmpProcessor.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (ProcessorFactory, eachSubtypeOpensItsEdition)
{
    const struct
    {
        const char* subtype;
        const char* name;
        bool tunerSwitch;
    } cases[] {
        { "Kzex", "KestruneBass", false },
        { "Qvxa", "QuorvaleBass", true },
        { "Mtwp", "MarluneBass", true },
        { "Cqlm", "CindralBass", true },
    };

    for (const auto& c : cases)
    {
        // The plug-in's path: the code's row (auEditionRow), then the row's processor.
        const auto processor = createPluginProcessor (au::fourCharCode (c.subtype));
        ASSERT_NE (processor, nullptr);
        EXPECT_EQ (processor->getName(), c.name);
        EXPECT_EQ (processor->getProduct().tunerSwitch, c.tunerSwitch);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (processor.get()) % 64, 0u);
    }
}

TEST (ProcessorFactory, subtypesAreComparedInTheOrderADCB)
{
    const char* order[] { "Kzex", "Cqlm", "Mtwp", "Qvxa" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_STREQ (editionFactories[i].subtype, order[i]);

    EXPECT_EQ (&editionFactories[1].product(), &cindral::product());
    EXPECT_EQ (&editionFactories[3].product(), &quor::product());

    const AuEdition unknown { "Nobody", "Nope", "", "", nullptr };
    EXPECT_EQ (createAmpProcessor (unknown), nullptr);
}

TEST (ProcessorFactory, thePluginCodeChoosesTheEditionThroughTheSameTable)
{
    EXPECT_EQ (createPluginProcessor (au::fourCharCode ("Mtwp"))->getName(), "MarluneBass");
    EXPECT_THROW (createPluginProcessor (au::fourCharCode ("Xxxx")), ausdk::AUException);
}
