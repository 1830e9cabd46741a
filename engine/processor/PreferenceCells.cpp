#include "PreferenceCells.h"

#include "Product.h"
#include "SettingsStore.h"
#include "analysis/Tunings.h"
#include "tables/SettingsKeys.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>

namespace kestruneamp::prefs
{
namespace
{
// One cell's values: one per product name, made on the first call under the table's mutex (which
// is held during the file read) and kept until the process ends.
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

// Tables are never destroyed: callers may keep the pointers until the very end of the process.
template <typename Value>
CellTable<Value>& newTable()
{
    return *new CellTable<Value>();
}

juce::var readSetting (const Product& product, const juce::Identifier& key, const juce::var& defaultValue)
{
    return wendmark::appkit::SettingsStore::forProduct (product).get (key, defaultValue);
}

// Walks the candidates in order, the first one kept; a later one wins only when strictly nearer.
template <typename T>
T snap (T value, T first, std::initializer_list<T> others) noexcept
{
    T kept = first;
    if constexpr (std::is_floating_point_v<T>)
        if (std::isnan (value))
            return kept;

    auto distance = [value] (T candidate)
    {
        if constexpr (std::is_floating_point_v<T>)
            return std::abs (candidate - value);
        else
            return std::abs (static_cast<long long> (candidate) - static_cast<long long> (value));
    };

    for (auto candidate : others)
        if (distance (candidate) < distance (kept))
            kept = candidate;

    return kept;
}

int mainsCode (const juce::String& text) noexcept
{
    if (text == "off") return 0;
    if (text == "50") return 1;
    if (text == "60") return 2;
    if (text == "auto") return 3;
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
    return snap (hz, 440, { 432, 436, 437, 438, 439, 440, 441, 442, 443, 444, 445 });
}

int snapTunerFloorDb (int db) noexcept
{
    return snap (db, -80, { -70, -60, -50 });
}

float snapHumWidthPlaying (float hz) noexcept
{
    return snap (hz, 0.25f, { 0.5f, 1.0f, 2.0f, 4.0f });
}

float snapHumWidthQuiet (float hz) noexcept
{
    return snap (hz, 1.0f, { 3.0f, 6.0f });
}

float snapHumUpTo (float hz) noexcept
{
    return snap (hz, 1200.0f, { 2000.0f, 3200.0f, 4800.0f, 6400.0f });
}

int* tunerDisplay (const Product& product)
{
    static auto& table = newTable<int>();
    return table.get (product, [&]
    {
        const int value = readSetting (product, keys::tunerDisplay, 0);
        return value >= 0 && value <= 3 ? value : 0;
    });
}

int* tunerTuning (const Product& product)
{
    static auto& table = newTable<int>();
    return table.get (product, [&]
    {
        return tuningRow (product, readSetting (product, keys::tunerTuning, juce::String()).toString());
    });
}

int* tunerReferenceHz (const Product& product)
{
    static auto& table = newTable<int>();
    return table.get (product, [&] { return snapTunerReferenceHz (readSetting (product, keys::tunerReferenceHz, 440)); });
}

int* tunerFloorDb (const Product& product)
{
    static auto& table = newTable<int>();
    return table.get (product, [&] { return snapTunerFloorDb (readSetting (product, keys::tunerFloorDb, -60)); });
}

std::atomic<int>* humMains (const Product& product)
{
    static auto& table = newTable<std::atomic<int>>();
    return table.get (product, [&] { return mainsCode (readSetting (product, keys::humMains, "off").toString()); });
}

std::atomic<int>* humLastOn (const Product& product)
{
    static auto& table = newTable<std::atomic<int>>();
    return table.get (product, [&]
    {
        const int code = mainsCode (readSetting (product, keys::humLastOn, "auto").toString());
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
    return table.get (product, [&]
    {
        return snapHumWidthPlaying (static_cast<float> (static_cast<double> (readSetting (product, keys::humWidthPlaying, 0.5))));
    });
}

std::atomic<float>* humWidthQuiet (const Product& product)
{
    static auto& table = newTable<std::atomic<float>>();
    return table.get (product, [&]
    {
        return snapHumWidthQuiet (static_cast<float> (static_cast<double> (readSetting (product, keys::humWidthQuiet, 3.0))));
    });
}

std::atomic<float>* humUpTo (const Product& product)
{
    static auto& table = newTable<std::atomic<float>>();
    return table.get (product, [&]
    {
        return snapHumUpTo (static_cast<float> (static_cast<double> (readSetting (product, keys::humUpTo, 2000.0))));
    });
}

void setTuning (const Product& product, const juce::String& id)
{
    const int row = tuningRow (product, id);
    *tunerTuning (product) = row;
    wendmark::appkit::SettingsStore::forProduct (product).set (keys::tunerTuning, juce::String (tunings[static_cast<size_t> (row)].id));
}
} // namespace kestruneamp::prefs
