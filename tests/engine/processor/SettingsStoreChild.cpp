// A second process for the settings store tests.
//   write <product> <key prefix> <count>   sets <count> keys, one call each
//   hold <lock name> <milliseconds> <ready file>   holds an inter-process lock, announced by the ready file
#include "platform/InterProcessLock.h"
#include "processor/Product.h"
#include "processor/SettingsStore.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";

    if (mode == "write" && argc == 5)
    {
        kestruneamp::Product product;
        product.name = argv[2];
        const auto& store = wendmark::appkit::SettingsStore::forProduct (product);
        const int count = std::atoi (argv[4]);

        for (int i = 0; i < count; ++i)
            store.set (juce::Identifier (juce::String (argv[3]) + juce::String (i)), i);

        return 0;
    }

    if (mode == "hold" && argc == 5)
    {
        wendmark::platform::InterProcessLock lock (argv[2]);
        if (! lock.enter (5000))
            return 2;

        std::ofstream (argv[4]) << "held";
        std::this_thread::sleep_for (std::chrono::milliseconds (std::atoi (argv[3])));
        lock.exit();
        return 0;
    }

    return 1;
}
