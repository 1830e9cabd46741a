#include "ComponentImage.h"
#include "EditorFixture.h"
#include "FaceplateTestProcessor.h"
#include "GoldenImage.h"

#include "kit/DisplayProvider.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::EditorFixture;

TEST (AmpEditorImage, theWindowAtItsOpeningSizeShowsEveryChildAtItsPlace)
{
    const ScopedDisplayProvider screen (FixedDisplays::single (1440, 800));
    kestrune::testing::provideFactoryFolder();
    EditorFixture fixture;
    auto& editor = fixture.open();
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1230, 712));

    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (editor),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("editor-1230x712.png")));
}
