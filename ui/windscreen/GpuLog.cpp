#include "windscreen/GpuLog.h"

#include "platform/Folders.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace kestruneamp::tallowby
{
namespace
{
constexpr std::uintmax_t cutAbove = 262144;
constexpr std::size_t keepAtMost = 131072;

std::mutex& logLock()
{
    static std::mutex lock;
    return lock;
}

// Keeps the newest complete lines of the file, at most keepAtMost bytes, written through a
// temporary file that replaces it.
void cutBack (const std::filesystem::path& file)
{
    std::string bytes;
    {
        std::ifstream in (file, std::ios::binary);
        if (! in)
            return;
        bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }
    if (bytes.size() <= keepAtMost)
        return;

    // The first newline from index size - 131073 up to size - 3 starts the kept tail.
    std::string tail;
    const auto last = bytes.size() - 3;
    for (auto i = bytes.size() - keepAtMost - 1; i <= last; ++i)
    {
        if (bytes[i] == '\n')
        {
            tail = bytes.substr (i + 1);
            break;
        }
    }

    auto temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        if (! out)
            return;
        out.write (tail.data(), static_cast<std::streamsize> (tail.size()));
        if (! out)
            return;
    }
    std::error_code error;
    std::filesystem::rename (temporary, file, error);
    if (error)
        std::filesystem::remove (temporary, error);
}
} // namespace

juce::String oneLine (const juce::String& text)
{
    const auto unified = text.trim().replace ("\r\n", "\n").replace ("\r", "\n").replace ("\t", " ");
    auto joined = juce::StringArray::fromTokens (unified, "\n", "").joinIntoString (" / ").trim();
    if (joined.length() > 3000)
        joined = joined.substring (0, 3000) + "...";
    return joined;
}

std::filesystem::path gpuLogFile()
{
    return wendmark::platform::userApplicationSupport() / wendmark::platform::makerFolder / "gpu.log";
}

void appendGpuLog (const juce::String& entry)
{
    appendGpuLog (gpuLogFile(), entry, juce::Time::currentTimeMillis());
}

void appendGpuLog (const std::filesystem::path& file, const juce::String& entry, juce::int64 wallClockMillis)
{
    const std::lock_guard<std::mutex> guard (logLock());

    const auto line = (juce::Time (wallClockMillis).formatted ("%Y-%m-%d %H:%M:%S") + "  " + oneLine (entry) + "\n").toStdString();

    std::error_code error;
    std::filesystem::create_directories (file.parent_path(), error);
    if (error || ! std::filesystem::is_directory (file.parent_path(), error))
        return;

    const auto size = std::filesystem::file_size (file, error);
    if (! error && size + line.size() > cutAbove)
        cutBack (file);

    char buffer[16384];
    std::ofstream out;
    out.rdbuf()->pubsetbuf (buffer, sizeof (buffer));
    out.open (file, std::ios::binary | std::ios::app);
    if (out)
        out.write (line.data(), static_cast<std::streamsize> (line.size()));
}
} // namespace kestruneamp::tallowby
