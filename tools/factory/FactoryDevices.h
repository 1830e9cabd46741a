#pragma once

#include <string>
#include <vector>

// What the factory folder holds beside the captures: one rig folder per device, named as the
// editions look for it, and one set list per product naming the devices that product plays.
namespace kestruneamp::factory
{
// One rig folder of the factory folder.
struct FactoryDevice
{
    std::string id;     // the rig's id, the key the console editions' line-ups use
    std::string folder; // the folder's name; edition A finds its device by this name
    std::string family; // devices of one family share one entry of the device menu
    std::string slot;   // the gear slot word ("amp", "preamp")
};

// One product's set list: the folder names the product may play, in menu order.
struct SetList
{
    std::string product; // the product name, compared byte for byte with the edition's
    std::vector<std::string> folders;
};

// The factory devices, each once (the SGT DI's two voices share one rig folder).
const std::vector<FactoryDevice>& factoryDevices();

// The four products' set lists.
const std::vector<SetList>& setLists();
} // namespace kestruneamp::factory
