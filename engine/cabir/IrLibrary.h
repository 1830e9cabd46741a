#pragma once

#include "platform/FolderTrail.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kestruneamp::device
{
// The file side of the cabinet impulse responses: where the shared factory data lies and which of
// its files a product may use (its set list), the factory responses of a product read once into
// memory, and the user's impulse-response folders with their scan into a sorted tree. Its only
// state is the process-wide cache of factory responses.
struct IrLibrary
{
    // One row of a product's factory responses.
    struct FactoryIr
    {
        const char* folder = nullptr;                   // the row's folder inside "IRs"; always set
        juce::String fileName;                          // the row's file when its bytes were loaded
        const void* data = nullptr;                     // the first loaded byte, or null
        std::int32_t size = 0;                          // bytes loaded
        std::shared_ptr<const juce::MemoryBlock> block; // owns the bytes data points into
    };

    // A scanned folder or impulse-response file.
    struct Node
    {
        juce::File file;
        bool isFolder = false;
        std::vector<Node> children; // folders first, then files, each in natural order
    };

    // The factory folder, its one candidate and a product's set list: the maker's folders of the
    // platform layer (platform/MakerFolders.h), under the names the library's callers use.
    static juce::Array<juce::File> factoryFolderCandidates();
    static juce::File factoryFolder();
    static juce::StringArray readSets (const juce::File& factoryFolder, const juce::String& productName);

    // The product's factory responses, one per row of the factory cabinet table, in row order: a
    // row carries bytes when its "IRs/<folder>/<file>" is in the set list and the file could be
    // read (at most 8 MiB). Built on the first call for a product name, then kept unchanged for
    // the life of the process, so references and blocks may be held. Any thread.
    static const std::vector<FactoryIr>& irData (const juce::String& productName);

    // The factory response of a row for a product (the row clamped to the table; a row without
    // bytes falls back to the default row 29). The empty record for the bass chain, which has no
    // factory responses. Any thread.
    static const FactoryIr& factoryIr (const juce::String& productName, std::int32_t chainKind, int index);

    // The user's "Application Support", "Vashtrel" (platform/MakerFolders.h); not created.
    static juce::File makerDataFolder();
    // The user's impulse-response folder ("Bass IRs" or "IRs") in the maker's folder, created
    // when missing (a failure to create is ignored).
    static juce::File userFolder (const juce::String& name);

    // The folder's impulse-response files (wav, aif, aiff) and sub-folders, to any depth, without
    // hidden entries. A link to a folder is followed unless it leads back onto the path being
    // scanned; the depth is capped. A missing folder, or a file, gives the root without children.
    // Message thread.
    static Node scan (const juce::File& folder);
    // The files of the scan, depth first in tree order: a sub-folder's files come before the
    // folder's own.
    static juce::Array<juce::File> listFiles (const juce::File& folder);
    // The files of a scan already made, in the same order.
    static juce::Array<juce::File> listFiles (const Node& scanned);

    // How many folder levels a scan descends at most.
    static constexpr int deepestScan = wendmark::platform::FolderTrail::deepest;
};
} // namespace kestruneamp::device
