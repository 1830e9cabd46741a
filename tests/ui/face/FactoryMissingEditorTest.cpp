#include "face/FactoryMissingEditor.h"

#include "ComponentImage.h"
#include "GoldenImage.h"
#include "ScopedVariable.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::ScopedVariable;

namespace
{
const juce::Colour background { 0xFF08080Du };

// The factory folder's one place at a fixed, absent path, so the painted page is the same on every
// machine.
constexpr const char* machineData = "/opt/vashtrel-test/share";

// The first and one past the last row of the image holding a pixel other than the background,
// below the row from; {-1, -1} for none.
std::pair<int, int> inkedRows (const juce::Image& image, int from = 0)
{
    int first = -1, last = -1;
    for (int y = from; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != background)
            {
                first = first < 0 ? y : first;
                last = y + 1;
                break;
            }
    return { first, last };
}
} // namespace

TEST (FactoryMissingEditor, theMessageNamesTheProductAndTheFactoryFolder)
{
    const ScopedVariable dirs ("XDG_DATA_DIRS", std::string (machineData) + ":/opt/other");
    EXPECT_EQ (ui::FactoryMissingEditor::missingMessage ("CindralBass"),
               "CindralBass cannot find its data folder.\n\n"
               "The packs, the cabinets and the pictures the Vashtrel amps play are installed once, in a folder they share, "
               "and it is not there. It belongs here:\n\n"
               "/opt/vashtrel-test/share/Vashtrel/Factory\n\n"
               "Run the Vashtrel Amps installer again. From a zip, copy its Factory folder to that place.");
}

TEST (FactoryMissingEditor, thePageAtItsOwnSize)
{
    const ScopedVariable dirs ("XDG_DATA_DIRS", machineData);
    AmpProcessor processor (editions::cindralBass());
    ui::FactoryMissingEditor editor (processor);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 720, 420));

    const auto page = kestrune::testing::paintComponent (editor);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (page, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("factory-missing-720x420.png")));
    // The title's band (40 to 74) and the body below the gap; nothing in the margins.
    const auto [first, last] = inkedRows (page);
    EXPECT_GE (first, 40);
    EXPECT_LE (last, 380);
    EXPECT_EQ (inkedRows (page.getClippedImage ({ 0, 0, 44, 420 })).first, -1);
}

TEST (FactoryMissingEditor, aWindowBelow96By80DrawsOnlyTheBackground)
{
    AmpProcessor processor (editions::cindralBass());
    ui::FactoryMissingEditor editor (processor);
    for (const auto& [width, height] : { std::pair { 90, 70 }, std::pair { 96, 400 }, std::pair { 700, 80 } })
    {
        editor.setSize (width, height);
        EXPECT_EQ (inkedRows (kestrune::testing::paintComponent (editor)).first, -1) << width << " x " << height;
    }
}

TEST (FactoryMissingEditor, aLongBodyIsCutAtTwentyLinesOrAtTheBoxsHeight)
{
    // A folder path of 3000 characters wraps into far more than twenty lines of 624 pixels.
    const ScopedVariable dirs ("XDG_DATA_DIRS", "/" + std::string (3000, 'a'));
    AmpProcessor processor (editions::cindralBass());
    ui::FactoryMissingEditor editor (processor);

    // A tall page: the body's box (from 88) has room for 51 lines; twenty of 16 end at 408.
    editor.setSize (720, 1000);
    auto page = kestrune::testing::paintComponent (editor);
    auto [first, last] = inkedRows (page, 88);
    EXPECT_EQ (first, inkedRows (page, 76).first);
    EXPECT_GT (last, 88 + 19 * 16);
    EXPECT_LE (last, 88 + 20 * 16);

    // The page's own size: the box ends at 380, before twenty lines.
    editor.setSize (720, 420);
    page = kestrune::testing::paintComponent (editor);
    std::tie (first, last) = inkedRows (page, 88);
    EXPECT_GT (last, 380 - 16);
    EXPECT_LE (last, 380);
}
