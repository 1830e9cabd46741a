// Fits every factory capture and writes it into the folder given as the first argument, one model
// file per voice and gain position, printing each capture's held-out error-to-signal ratio and the
// time it took. The checked-in captures are remade with it (the factory_captures target).
#include "CaptureTraining.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    using namespace kestruneamp::factory;
    if (argc < 2)
    {
        std::cerr << "usage: factory_fit <folder> [device id [voice [gain position]]]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories (folder);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& device : deviceSpecs())
    {
        if (argc > 2 && device.id != argv[2])
            continue;
        if (argc > 3 && device.voice != argv[3])
            continue;
        for (int gain : device.gainPositions)
        {
            if (argc > 4 && std::to_string (gain) != argv[4])
                continue;
            const auto began = std::chrono::steady_clock::now();
            const auto capture = fitCapture (device, gain);
            std::ofstream (folder / captureFileName (device, gain), std::ios::binary) << capture.modelText;
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
            std::cout << captureFileName (device, gain) << " esr " << capture.esr << " seconds " << took.count() << std::endl;
        }
    }
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    std::cout << "total seconds " << total.count() << std::endl;
    return 0;
}
