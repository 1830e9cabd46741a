#include "DeviceSpecs.h"

namespace kestruneamp::factory
{
const std::vector<DeviceSpec>& deviceSpecs()
{
    static const std::vector<DeviceSpec> specs {
        { "soldano-x88-ir-crunch", "Soldano X88-IR Crunch", "", Circuit::driven, Architecture::wavenet, { 2, 5, 8 } },
        { "sansamp-rbi-8e20", "SansAmp RBI", "", Circuit::driven, Architecture::wavenet, { 2, 5, 8 } },
        { "revolt-bass-clean-0fba", "Revolt Bass Clean", "", Circuit::clean, Architecture::wavenet, { 2, 5, 8 } },
        { "revolt-bass-dirt-e9d4", "Revolt Bass Dirt", "", Circuit::driven, Architecture::wavenet, { 2, 5, 8 } },
        { "revolt-bass-drive-2655", "Revolt Bass Drive", "", Circuit::fuzz, Architecture::wavenet, { 2, 5, 8 } },
        { "sgt-di-19a4", "SGT DI", "B15", Circuit::clean, Architecture::wavenet, { 2, 5, 8 } },
        { "sgt-di-19a4", "SGT DI", "SVT", Circuit::driven, Architecture::lstm, { 2, 5, 8 } },
    };
    return specs;
}
} // namespace kestruneamp::factory
