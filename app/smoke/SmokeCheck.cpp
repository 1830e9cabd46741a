// Prints what the engine finds on this machine: its folders, edition A's machine settings and
// the embedded resources.
#include "BinaryData.h"
#include "GuitarCabData.h"
#include "QuorData.h"
#include "ShaderData.h"
#include "platform/Folders.h"
#include "processor/PreferenceCells.h"
#include "processor/Product.h"
#include "processor/SettingsStore.h"

#include <iostream>

int main()
{
    namespace platform = wendmark::platform;
    namespace prefs = kestruneamp::prefs;

    kestruneamp::Product editionA;
    editionA.name = "KestruneBass";

    std::cout << "user application support: " << platform::userApplicationSupport() << '\n'
              << "machine application support: " << platform::machineApplicationSupport ("Vashtrel") << '\n'
              << "documents: " << platform::documents() << '\n'
              << "settings: " << wendmark::appkit::SettingsStore::forProduct (editionA).settingsFile().getFullPathName() << '\n'
              << "tuner reference: " << *prefs::tunerReferenceHz (editionA) << " Hz, floor " << *prefs::tunerFloorDb (editionA)
              << " dB, hum mains " << prefs::humMains (editionA)->load() << '\n'
              << "embedded resources: BinaryData " << BinaryData::namedResourceListSize
              << ", GuitarCabData " << GuitarCabData::namedResourceListSize
              << ", ShaderData " << ShaderData::namedResourceListSize
              << ", QuorData " << QuorData::namedResourceListSize << '\n';
    return 0;
}
