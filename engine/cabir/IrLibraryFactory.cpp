#include "cabir/IrLibrary.h"

#include "cabir/EmbeddedIrs.h"
#include "platform/KeptUntilUnload.h"
#include "tables/FactoryIrs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <string>

namespace kestruneamp::device
{
namespace
{
// The whole file, or nothing when it cannot be read, is empty or is larger than any impulse
// response the cabinet takes.
std::shared_ptr<const juce::MemoryBlock> readFactoryFile (const juce::File& file)
{
    try
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk() || stream.getTotalLength() <= 0
            || stream.getTotalLength() > static_cast<juce::int64> (EmbeddedIrs::maxBytes))
            return nullptr;

        auto block = std::make_shared<juce::MemoryBlock>();
        stream.readIntoMemoryBlock (*block, static_cast<ssize_t> (EmbeddedIrs::maxBytes) + 1);
        if (block->isEmpty() || block->getSize() > EmbeddedIrs::maxBytes)
            return nullptr;
        return block;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::vector<IrLibrary::FactoryIr> buildList (const juce::String& productName)
{
    const auto factory = IrLibrary::factoryFolder();
    const auto sets = IrLibrary::readSets (factory, productName);

    std::vector<IrLibrary::FactoryIr> list;
    for (const auto& row : choices::factoryIrs)
    {
        IrLibrary::FactoryIr entry;
        entry.folder = row.set;
        const auto file = juce::String::fromUTF8 (row.file != nullptr ? row.file : "");
        const auto path = "IRs/" + juce::String::fromUTF8 (row.set) + "/" + file;

        if (sets.contains (path))
        {
            if (auto block = readFactoryFile (factory.getChildFile ("IRs").getChildFile (row.set).getChildFile (file)))
            {
                entry.fileName = file;
                entry.data = block->getData();
                entry.size = static_cast<std::int32_t> (block->getSize());
                entry.block = std::move (block);
            }
        }
        list.push_back (std::move (entry));
    }
    return list;
}

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

const std::vector<IrLibrary::FactoryIr>& IrLibrary::irData (const juce::String& productName)
{
    // Lists are handed out by reference for as long as the binary is loaded.
    static auto& cache = wendmark::platform::keptUntilUnload (std::make_unique<std::map<std::string, std::vector<FactoryIr>>>());

    const std::lock_guard<std::mutex> guard (cacheMutex());
    const auto name = productName.toStdString();
    auto found = cache.find (name);
    if (found == cache.end())
        found = cache.emplace (name, buildList (productName)).first;
    return found->second;
}

const IrLibrary::FactoryIr& IrLibrary::factoryIr (const juce::String& productName, std::int32_t chainKind, int index)
{
    static const FactoryIr none;
    const auto& list = irData (productName);
    if (list.empty())
        return none;

    const auto i = std::clamp (index, 0, static_cast<int> (list.size()) - 1);
    if (i > 30 || chainKind == 1)
        return none;
    if (list[static_cast<std::size_t> (i)].data != nullptr)
        return list[static_cast<std::size_t> (i)];
    return list[static_cast<std::size_t> (choices::defaultFactoryIr)];
}
} // namespace kestruneamp::device
