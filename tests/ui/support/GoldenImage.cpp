#include "GoldenImage.h"

#include <cstdlib>

namespace kestrune::testing
{
namespace
{
bool blessing()
{
    const auto* value = std::getenv ("KESTRUNE_WRITE_GOLDEN");
    return value != nullptr && *value != 0;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}
} // namespace

int differingPixels (const juce::Image& a, const juce::Image& b, int channelTolerance)
{
    if (a.getBounds() != b.getBounds())
        return -1;

    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > channelTolerance)
                ++count;
    return count;
}

::testing::AssertionResult matchesGoldenImage (const juce::Image& actual, const juce::File& golden, ImageTolerance tolerance)
{
    if (blessing())
    {
        if (! writePng (actual, golden))
            return ::testing::AssertionFailure() << "could not write " << golden.getFullPathName();
        return ::testing::AssertionSuccess();
    }

    const auto expected = juce::ImageFileFormat::loadFrom (golden);
    if (! expected.isValid())
        return ::testing::AssertionFailure() << "no golden image " << golden.getFullPathName()
                                             << "; write it with KESTRUNE_WRITE_GOLDEN=1";

    const auto differing = differingPixels (actual, expected, tolerance.channel);
    const auto allowed = tolerance.share * actual.getWidth() * actual.getHeight();
    if (differing >= 0 && differing <= allowed)
        return ::testing::AssertionSuccess();

    const auto failures = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                              .getSiblingFile ("golden-failures");
    const auto actualFile = failures.getChildFile (golden.getFileNameWithoutExtension() + ".actual.png");
    writePng (actual, actualFile);

    auto result = ::testing::AssertionFailure();
    if (differing < 0)
        return result << golden.getFileName() << ": the painting is " << actual.getWidth() << " x " << actual.getHeight()
                      << ", the golden image " << expected.getWidth() << " x " << expected.getHeight()
                      << " (painting in " << actualFile.getFullPathName() << ")";

    auto difference = actual.createCopy();
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
            difference.setPixelAt (x, y, channelDistance (actual.getPixelAt (x, y), expected.getPixelAt (x, y)) > tolerance.channel ? juce::Colours::red : actual.getPixelAt (x, y).withMultipliedAlpha (0.25f));
    const auto differenceFile = failures.getChildFile (golden.getFileNameWithoutExtension() + ".difference.png");
    writePng (difference, differenceFile);

    return result << golden.getFileName() << ": " << differing << " pixels differ by more than " << tolerance.channel
                  << " (allowed " << static_cast<int> (allowed) << "); painting in " << actualFile.getFullPathName()
                  << ", differences in " << differenceFile.getFullPathName()
                  << "; if the change is meant, re-bless with KESTRUNE_WRITE_GOLDEN=1";
}
} // namespace kestrune::testing
