#include "JsonDocument.h"

namespace kestruneamp::face
{
bool writeJsonDocument (const juce::File& target, const juce::var& document)
{
    juce::MemoryOutputStream bytes;
    // The documents end their lines with CR LF wherever they are written: set here rather than
    // left to the stream's default.
    bytes.setNewLineString ("\r\n");
    juce::JSON::writeToStream (bytes, document, false, 15);
    return target.replaceWithData (bytes.getData(), bytes.getDataSize());
}
} // namespace kestruneamp::face
