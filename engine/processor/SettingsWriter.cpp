#include "SettingsWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <set>
#include <unistd.h>

namespace wendmark::appkit
{
namespace
{
juce::Result failedBy (int error)
{
    return juce::Result::fail (std::strerror (error));
}

// Writes the bytes into a new file and onto the disk, each byte or the reason why not: a disk that
// fills takes part of a write without an error, and only the next write says that it is full.
juce::Result writeWhole (const juce::File& file, const void* data, size_t size)
{
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return failedBy (errno);

    const auto* next = static_cast<const char*> (data);
    for (size_t left = size; left > 0;)
    {
        const auto written = ::write (descriptor, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            const int error = errno;
            ::close (descriptor);
            return written < 0 ? failedBy (error) : juce::Result::fail ("the disk took no more of it");
        }
        next += written;
        left -= static_cast<size_t> (written);
    }
    if (::fsync (descriptor) != 0)
    {
        const int error = errno;
        ::close (descriptor);
        return failedBy (error);
    }
    if (::close (descriptor) != 0)
        return failedBy (errno);
    return juce::Result::ok();
}

// What has been said: the files whose last write failed, and the notice no editor has taken yet.
struct Said
{
    std::mutex lock;
    std::set<juce::String> failing; // full paths
    std::optional<UnsavedSettings> notice;
};

Said& said()
{
    static Said record;
    return record;
}
} // namespace

juce::Result writeSettingsFile (const juce::File& file, const std::function<void (juce::OutputStream&)>& write)
{
    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return juce::Result::fail ("its folder could not be made: " + folder.getErrorMessage());

    juce::MemoryOutputStream content;
    write (content);
    juce::TemporaryFile temporary (file);
    if (const auto written = writeWhole (temporary.getFile(), content.getData(), content.getDataSize()); written.failed())
        return written;
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("the new copy could not take the old one's place");
    return juce::Result::ok();
} // the temporary file, if still there, goes with its object

juce::String unsavedLine (const UnsavedSettings& unsaved)
{
    return unsaved.product + ": could not write the settings file \"" + unsaved.file.getFullPathName() + "\" (" + unsaved.reason
           + "); what changed holds only until the program ends";
}

void reportUnsaved (const UnsavedSettings& unsaved)
{
    auto& record = said();
    {
        const std::lock_guard<std::mutex> guard (record.lock);
        if (! record.failing.insert (unsaved.file.getFullPathName()).second)
            return;
        record.notice = unsaved;
    }
    std::cerr << unsavedLine (unsaved) << std::endl;
}

void reportSaved (const juce::File& file)
{
    auto& record = said();
    const std::lock_guard<std::mutex> guard (record.lock);
    record.failing.erase (file.getFullPathName());
}

std::optional<UnsavedSettings> takeUnsavedNotice()
{
    auto& record = said();
    const std::lock_guard<std::mutex> guard (record.lock);
    return std::exchange (record.notice, std::nullopt);
}
} // namespace wendmark::appkit
