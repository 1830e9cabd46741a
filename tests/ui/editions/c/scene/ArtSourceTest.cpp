#include "editions/c/scene/ArtSource.h"

#include "platform/MakerFolders.h"

#include "NamedPipe.h"
#include "WebpFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace kestruneamp::fathomel;
using kestruneamp::tallowby::Picture;

namespace
{
// Writes a lossless picture of the given width (one row) as the file.
void writePicture (const juce::File& file, int width)
{
    const auto bytes = kestrune::testing::losslessWebp (std::vector<std::uint8_t> (static_cast<std::size_t> (width) * 4, 200), width, 1);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

bool isEmpty (const Picture& p)
{
    return p.width == 0 && p.height == 0 && p.rgba.empty();
}
} // namespace

TEST (ArtSource, aSourceReadsTheVariablesFolderOnlyWhenItHoldsTheFileAndRereadsEachCall)
{
    const auto faces = wendmark::platform::factoryFolder().getChildFile ("Faces/MarluneBass");
    const auto own = juce::File::createTempFile ("art");
    ASSERT_TRUE (own.createDirectory());
    writePicture (faces.getChildFile ("sea.webp"), 3);
    writePicture (own.getChildFile ("sea.webp"), 5);
    ASSERT_TRUE (own.getChildFile ("atlas.webp").createDirectory()); // a folder of the file's name
    const auto ownPath = own.getFullPathName().toStdString();

    const struct
    {
        const char* variable; // null: unset
        const char* file;
        int width; // of the picture read; 0: no source
    } cases[] = {
        { nullptr, "sea.webp", 3 },
        { "", "sea.webp", 3 },
        { "/nonexistent/art", "sea.webp", 3 },
        { ownPath.c_str(), "sea.webp", 5 },
        { ownPath.c_str(), "atlas.webp", 0 },
        { ownPath.c_str(), "dashboard.webp", 0 },
    };
    for (const auto& c : cases)
    {
        if (c.variable == nullptr)
            ::unsetenv ("FATHOMEL_ART_DIR");
        else
            ::setenv ("FATHOMEL_ART_DIR", c.variable, 1);
        const auto source = pictureSource (c.file);
        const auto what = juce::String (c.variable == nullptr ? "(unset)" : c.variable) + " " + c.file;
        if (c.width == 0)
        {
            EXPECT_FALSE (source) << what;
            continue;
        }
        ASSERT_TRUE (source) << what;
        EXPECT_EQ (source().width, c.width) << what;
    }

    // The place is fixed when the source is made: a file removed later gives the empty picture,
    // and the faces folder's file does not stand in for it.
    ::setenv ("FATHOMEL_ART_DIR", ownPath.c_str(), 1);
    const auto source = pictureSource ("sea.webp");
    ::unsetenv ("FATHOMEL_ART_DIR");
    ASSERT_TRUE (own.getChildFile ("sea.webp").deleteFile());
    EXPECT_TRUE (isEmpty (source())) << "deleted";
    writePicture (own.getChildFile ("sea.webp"), 7);
    EXPECT_EQ (source().width, 7);

    // A pipe put in the file's place gives the empty picture without being opened (a reader would
    // wait on it for good, on the GL thread); a source made now reads the faces folder's file.
    ASSERT_TRUE (own.getChildFile ("sea.webp").deleteFile());
    {
        const kestrune::testing::ScopedNamedPipe pipe (own.getChildFile ("sea.webp").getFullPathName().toStdString());
        ASSERT_TRUE (pipe.made());
        EXPECT_TRUE (pipe.returnsWithoutBlocking ([&source] { EXPECT_TRUE (isEmpty (source())) << "a pipe"; }));
        ::setenv ("FATHOMEL_ART_DIR", ownPath.c_str(), 1);
        const auto fromFaces = pictureSource ("sea.webp");
        ::unsetenv ("FATHOMEL_ART_DIR");
        ASSERT_TRUE (fromFaces);
        EXPECT_TRUE (pipe.returnsWithoutBlocking ([&fromFaces] { EXPECT_EQ (fromFaces().width, 3); }));
    }
    own.deleteRecursively();
}
