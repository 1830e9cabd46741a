// Writes the factory folder the build installs: tools/factory <folder>. The folder is laid down
// beside its final place and moved there whole, so an interrupted run never leaves a folder that
// looks complete. Prints each capture's fit error and the time the whole run took.
#include "FactoryFolder.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <iostream>

namespace
{
// A number as text without the process locale.
std::string numberText (double value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 4).ptr;
    return { text, end };
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <factory folder>\n";
        return 2;
    }

    try
    {
        const std::filesystem::path folder (argv[1]);
        auto partial = folder;
        partial += ".partial";
        std::filesystem::remove_all (partial);

        const auto start = std::chrono::steady_clock::now();
        kestruneamp::factory::writeFactoryFolder (partial, [] (const auto& device, const auto& capture) {
            std::cout << device.folder << ": " << capture.file << ", ESR " << numberText (capture.esr) << std::endl;
        });

        std::filesystem::remove_all (folder);
        std::filesystem::rename (partial, folder);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::cout << "factory folder " << folder.string() << " written in " << numberText (took.count()) << " s\n";
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "the factory folder could not be written: " << error.what() << '\n';
        return 1;
    }
}
