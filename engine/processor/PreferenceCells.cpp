#include "PreferenceCells.h"

#include "Product.h"
#include "SettingsStore.h"
#include "analysis/Tunings.h"
#include "platform/KeptUntilUnload.h"
#include "tables/SettingsKeys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace kestruneamp::prefs
{
namespace
{
// One cell's values: one per product name, made on the first call under the table's mutex (which
// is held during the file read) and kept with the table.
template <typename Value>
class CellTable
{
public:
    template <typename MakeValue>
    Value* get (const Product& product, MakeValue&& makeValue)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        auto& slot = values[product.name != nullptr ? product.name : ""];

        if (slot == nullptr)
            slot = std::make_unique<Value> (makeValue());

        return slot.get();
    }

private:
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Value>> values;
};

// Tables are kept until the binary goes: callers keep the pointers for as long as the binary's
// processors live, and other statics' destructors may still read them.
template <typename Value>
CellTable<Value>& newTable()
{
    return wendmark::platform::keptUntilUnload (std::make_unique<CellTable<Value>>());
}

juce::var readSetting (const Product& product, const juce::Identifier& key, const juce::var& defaultValue)
{
    return wendmark::appkit::SettingsStore::forProduct (product).get (key, defaultValue);
}

// Walks the allowed values in ascending order, the first one kept; a later one wins only when
// strictly nearer, so a tie and a value that is not a number keep the lower one.
template <typename T, size_t size>
T snap (T value, const std::array<T, size>& allowedValues) noexcept
{
    auto distance = [value] (T candidate) {
        if constexpr (std::is_floating_point_v<T>)
            return std::abs (candidate - value);
        else
            return std::abs (static_cast<long long> (candidate) - static_cast<long long> (value));
    };

    T kept = allowedValues.front();
    for (auto candidate : allowedValues)
        if (distance (candidate) < distance (kept))
            kept = candidate;

    return kept;
}

// "off" 0, "50" 1, "60" 2, "auto" 3; any other text 0.
int mainsCode (const juce::String& text) noexcept
{
    for (size_t code = 0; code < mainsTexts.size(); ++code)
        if (text == mainsTexts[code])
            return static_cast<int> (code);

    return 0;
}

int tuningRow (const Product& product, const juce::String& id)
{
    const auto rows = tuningRowsForChainKind (product.chainKind);

    for (int row = rows.first; row < rows.first + rows.count; ++row)
        if (id == tunings[static_cast<size_t> (row)].id)
            return row;

    return rows.first;
}
} // namespace

int snapTunerReferenceHz (int hz) noexcept
{
    return snap (hz, allowed::tunerReferenceHz);
}

int snapTunerFloorDb (int db) noexcept
{
    return snap (db, allowed::tunerFloorDb);
}

float snapHumWidthPlaying (float hz) noexcept
{
    return snap (hz, allowed::humWidthPlaying);
}

float snapHumWidthQuiet (float hz) noexcept
{
    return snap (hz, allowed::humWidthQuiet);
}

float snapHumUpTo (float hz) noexcept
{
    return snap (hz, allowed::humUpTo);
}

int* tunerDisplay (const Product& product)
{
    static auto& table = newTable<int>();
    return table.get (product, [&] {
        const int value = readSetting (product, keys::tunerDisplay, defaults::tunerDisplay);
        const auto& styles = allowed::tunerDisplay;
        return std::find (styles.begin(), styles.end(), value) != styles.end() ? value : defaults::tunerDisplay;
    });
}

int* tunerTuning (const Product& product)
{
    static auto& table = newTable<int>();
    return table.get (product, [&] {
        return tuningRow (product, readSetting (product, keys::tunerTuning, defaults::tunerTuning).toString());
    });
}

int* tunerReferenceHz (const Product& product)
{
    static auto& table = newTable<int>();
    return table.get (product, [&] { return snapTunerReferenceHz (readSetting (product, keys::tunerReferenceHz, defaults::tunerReferenceHz)); });
}

int* tunerFloorDb (const Product& product)
{
    static auto& table = newTable<int>();
    return table.get (product, [&] { return snapTunerFloorDb (readSetting (product, keys::tunerFloorDb, defaults::tunerFloorDb)); });
}

std::atomic<int>* humMains (const Product& product)
{
    static auto& table = newTable<std::atomic<int>>();
    return table.get (product, [&] { return mainsCode (readSetting (product, keys::humMains, defaults::humMains).toString()); });
}

std::atomic<int>* humLastOn (const Product& product)
{
    static auto& table = newTable<std::atomic<int>>();
    return table.get (product, [&] {
        const int code = mainsCode (readSetting (product, keys::humLastOn, defaults::humLastOn).toString());
        return code == 1 || code == 2 ? code : 3;
    });
}

std::atomic<bool>* viewLitByGuitar (const Product& product)
{
    static auto& table = newTable<std::atomic<bool>>();
    return table.get (product, [&] { return static_cast<bool> (readSetting (product, keys::viewLitByGuitar, product.viewLitDefault)); });
}

std::atomic<float>* humWidthPlaying (const Product& product)
{
    static auto& table = newTable<std::atomic<float>>();
    return table.get (product, [&] {
        return snapHumWidthPlaying (static_cast<float> (static_cast<double> (readSetting (product, keys::humWidthPlaying, defaults::humWidthPlaying))));
    });
}

std::atomic<float>* humWidthQuiet (const Product& product)
{
    static auto& table = newTable<std::atomic<float>>();
    return table.get (product, [&] {
        return snapHumWidthQuiet (static_cast<float> (static_cast<double> (readSetting (product, keys::humWidthQuiet, defaults::humWidthQuiet))));
    });
}

std::atomic<float>* humUpTo (const Product& product)
{
    static auto& table = newTable<std::atomic<float>>();
    return table.get (product, [&] {
        return snapHumUpTo (static_cast<float> (static_cast<double> (readSetting (product, keys::humUpTo, defaults::humUpTo))));
    });
}

ProcessorCells ProcessorCells::of (const Product& product)
{
    ProcessorCells cells;
    cells.humMains = prefs::humMains (product);
    cells.humLastOn = prefs::humLastOn (product);
    cells.viewLitByGuitar = prefs::viewLitByGuitar (product);
    cells.humWidthPlaying = prefs::humWidthPlaying (product);
    cells.humWidthQuiet = prefs::humWidthQuiet (product);
    cells.humUpTo = prefs::humUpTo (product);
    return cells;
}

void setTuning (const Product& product, const juce::String& id)
{
    const int row = tuningRow (product, id);
    *tunerTuning (product) = row;
    wendmark::appkit::SettingsStore::forProduct (product).set (keys::tunerTuning, juce::String (tunings[static_cast<size_t> (row)].id));
}
} // namespace kestruneamp::prefs
