#include "editions/c/scene/ArtSource.h"

#include "face/EditionArt.h"

#include <new>

namespace kestruneamp::fathomel
{
tallowby::PictureSource pictureSource (const char* fileName)
{
    if (! face::hasArt ("MarluneBass", fileName, "FATHOMEL_ART_DIR"))
        return {};
    const auto file = face::artFile ("MarluneBass", fileName, "FATHOMEL_ART_DIR");
    return [file] {
        try
        {
            // Checked again at each read: the file may have been replaced since the source was made.
            juce::MemoryBlock bytes;
            if (! face::isRegularFile (file) || ! file.loadFileAsData (bytes))
                return tallowby::Picture {};
            return tallowby::pictureFromWebp (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        }
        catch (const std::bad_alloc&)
        {
            return tallowby::Picture {};
        }
    };
}
} // namespace kestruneamp::fathomel
