#include "ComponentImage.h"
#include "EditorFixture.h"
#include "FaceplateTestProcessor.h"
#include "GoldenImage.h"
#include "MessageLoop.h"

#include "kit/DisplayProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kestruneamp;
using kestrune::testing::EditorFixture;

TEST (AmpEditorImage, theWindowAtItsOpeningSizeShowsEveryChildAtItsPlace)
{
    const ScopedDisplayProvider screen (FixedDisplays::single (1440, 800));
    kestrune::testing::provideFactoryFolder();
    EditorFixture fixture;
    // The edition's default cabinet is rendered on the cabinet pool: let it arrive first, so the
    // cabinet block shows the same choice and wave whatever the machine's load.
    for (int i = 0; i < 10000 && fixture.processor.cabSynthPool().getNumJobs() > 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    kestrune::testing::drainMessages();
    auto& editor = fixture.open();
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1230, 712));

    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (editor),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("editor-1230x712.png")));
}
