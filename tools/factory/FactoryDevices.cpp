#include "FactoryDevices.h"

namespace kestruneamp::factory
{
const std::vector<FactoryDevice>& factoryDevices()
{
    // The Crunch device's folder carries its display name, which edition A searches for; every
    // other folder carries the id that a console edition's line-up names.
    static const std::vector<FactoryDevice> devices {
        { "soldano-x88-ir-crunch", "Soldano X88-IR Crunch", "soldano-x88", "amp" },
        { "sansamp-rbi-8e20", "sansamp-rbi-8e20", "sansamp-rbi", "preamp" },
        { "revolt-bass-clean-0fba", "revolt-bass-clean-0fba", "revolt-bass", "preamp" },
        { "revolt-bass-dirt-e9d4", "revolt-bass-dirt-e9d4", "revolt-bass", "preamp" },
        { "revolt-bass-drive-2655", "revolt-bass-drive-2655", "revolt-bass", "preamp" },
        { "sgt-di-19a4", "sgt-di-19a4", "sgt-di", "preamp" },
    };
    return devices;
}

const std::vector<SetList>& setLists()
{
    // Edition A's faceplate offers every factory device; each console edition only those its
    // channels play.
    static const std::vector<SetList> lists {
        { "KestruneBass",
          { "Soldano X88-IR Crunch", "sansamp-rbi-8e20", "revolt-bass-clean-0fba", "revolt-bass-dirt-e9d4",
            "revolt-bass-drive-2655", "sgt-di-19a4" } },
        { "QuorvaleBass", { "sansamp-rbi-8e20" } },
        { "MarluneBass", { "revolt-bass-clean-0fba", "revolt-bass-dirt-e9d4", "revolt-bass-drive-2655" } },
        { "CindralBass", { "sgt-di-19a4" } },
    };
    return lists;
}
} // namespace kestruneamp::factory
