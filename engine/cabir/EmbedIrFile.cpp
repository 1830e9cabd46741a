#include "cabir/EmbedIrFile.h"

#include "cabir/ReadIrFromMemory.h"

#include <new>

namespace kestruneamp
{
juce::String embedIrFile (EmbeddedIrs& table, const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.exists() || file.isDirectory())
        return {};
    if (file.getSize() > static_cast<juce::int64> (EmbeddedIrs::maxBytes))
        return {};

    try
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return {};

        // At most one byte past the limit is read, so a file that grew since its size was taken
        // is still refused without reading all of it.
        juce::MemoryBlock bytes;
        stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (EmbeddedIrs::maxBytes) + 1);
        if (bytes.getSize() > EmbeddedIrs::maxBytes || readIrFromMemory (bytes.getData(), bytes.getSize()) == nullptr)
            return {};
        return table.add (std::move (bytes));
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
} // namespace kestruneamp
