#include "SetupLibrary.h"

#include "AmpEditor.h"
#include "DeviceListView.h"
#include "IrTreeView.h"

#include "processor/AmpProcessor.h"
#include "processor/Product.h"

namespace kestruneamp
{
SetupPanel::Library makeSetupLibrary (AmpProcessor& processor)
{
    const auto& product = processor.getProduct();
    auto devices = std::make_unique<DeviceListView> (product.name, device::DeviceLibrary::unspecified);
    auto irs = std::make_unique<IrTreeView> (product.chainKind == 1 ? "Bass IRs" : "IRs");

    SetupPanel::Library library;
    auto* deviceList = devices.get();
    auto* tree = irs.get();
    library.showDevices = [deviceList] { deviceList->rebuild(); };
    library.showIrs = [tree] { tree->rebuild(); };
    library.watchDevices = [deviceList] (std::function<void()> changed) { deviceList->onChanged = std::move (changed); };
    library.demoLoopsAvailable = [] (bool bassChain) { return demoLoopsAvailable (bassChain); };
    library.devices = std::move (devices);
    library.irs = std::move (irs);
    return library;
}
} // namespace kestruneamp
