// Each edition's LV2 bundle in a small lilv host, run as Linux hosts (Ardour, jalv, Carla) run
// it: the description a host files it by, the values the plug-in reports on its atom output
// (every one after its instantiation and after a state restore, none while they rest), and its
// bypass through the host's enable port, through its own "bypass" property and through a state.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
const char* const editions[] { "KestruneBass", "QuorvaleBass", "MarluneBass", "CindralBass" };
constexpr double rate = 48000.0;
constexpr int block = 256;

std::string uriOf (const std::string& edition)
{
    return "https://vashtrel.com/plugins/" + edition;
}

std::string bundleOf (const std::string& edition)
{
    std::string path = KESTRUNE_PLUGIN_DIR;
    path.append ("/LV2/").append (edition).append (".lv2/");
    return path;
}

// The host's URI map, which the plug-in asks from its own threads too.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const std::scoped_lock lock (mutex);
        const auto [entry, added] = ids.try_emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
        if (added)
            uris.emplace_back (uri);
        return entry->second;
    }

    const char* unmap (LV2_URID id)
    {
        const std::scoped_lock lock (mutex);
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle self, LV2_URID id) { return static_cast<UridMap*> (self)->unmap (id); } };

private:
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    std::deque<std::string> uris; // stable addresses for unmap
};

// One lilv world over the build's four bundles, each binary kept loaded after its instances go,
// as most hosts keep them.
class World
{
public:
    World() : world (lilv_world_new())
    {
        for (const char* edition : editions)
        {
            auto* bundle = lilv_new_file_uri (world, nullptr, bundleOf (edition).c_str());
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);
            dlopen ((bundleOf (edition) + edition + ".so").c_str(), RTLD_NOW | RTLD_NODELETE);
        }
    }

    ~World() { lilv_world_free (world); }

    const LilvPlugin* plugin (const std::string& edition) const
    {
        auto* uri = lilv_new_uri (world, uriOf (edition).c_str());
        const auto* found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (found != nullptr)
            lilv_plugin_get_num_ports (found); // reads the plug-in's description files
        return found;
    }

    // The plug-in's writable properties (its parameters) with their defaults.
    std::map<std::string, float> properties (const LilvPlugin* plugin) const
    {
        auto* writable = lilv_new_uri (world, LV2_PATCH__writable);
        auto* defaultValue = lilv_new_uri (world, LV2_CORE__default);
        auto* nodes = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);
        std::map<std::string, float> result;
        LILV_FOREACH (nodes, i, nodes)
        {
            const auto* property = lilv_nodes_get (nodes, i);
            auto* value = lilv_world_get (world, property, defaultValue, nullptr);
            result[lilv_node_as_uri (property)] = value != nullptr ? lilv_node_as_float (value) : NAN;
            lilv_node_free (value);
        }
        lilv_nodes_free (nodes);
        lilv_node_free (defaultValue);
        lilv_node_free (writable);
        return result;
    }

    bool isA (const LilvPlugin* plugin, const char* type) const
    {
        auto* rdfType = lilv_new_uri (world, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
        auto* typeNode = lilv_new_uri (world, type);
        const bool found = lilv_world_ask (world, lilv_plugin_get_uri (plugin), rdfType, typeNode);
        lilv_node_free (typeNode);
        lilv_node_free (rdfType);
        return found;
    }

    LilvWorld* const world;
};

// The plug-in's state as the host keeps it: each key's value as the plug-in stored it.
struct Stored
{
    std::uint32_t type = 0, flags = 0;
    std::vector<char> bytes;

    bool operator== (const Stored&) const = default;
};
using State = std::map<std::uint32_t, Stored>;

// One instance of an edition, its blocks run on the test's thread as a host's audio thread runs
// them while the plug-in's own message thread does its work.
class Instance
{
public:
    Instance (const LilvPlugin* plugin, UridMap& uridMap) : urids (uridMap)
    {
        lv2_atom_forge_init (&forge, &urids.mapFeature);
        features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
        instance = lilv_plugin_instantiate (plugin, rate, features.data());
        if (instance == nullptr)
            return;

        for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
            connect (i, lilv_node_as_string (lilv_port_get_symbol (plugin, lilv_plugin_get_port_by_index (plugin, i))));
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool isValid() const { return instance != nullptr; }

    // A patch:Set of one of the plug-in's properties, sent with the next block.
    void set (const std::string& property, float value) { pending.emplace_back (urids.map (property.c_str()), value); }
    void setEnabled (bool on) { enabled = on ? 1.0f : 0.0f; }

    // One block of the input on both channels; the first output channel comes back, the
    // plug-in's patch:Set reports go into reports (the last value of each property) and count.
    const std::vector<float>& run (const float* input)
    {
        std::copy_n (input, block, inputs[0].begin());
        std::copy_n (input, block, inputs[1].begin());
        writeInputEvents();
        auto* output = reinterpret_cast<LV2_Atom*> (atomOut.data());
        output->size = static_cast<std::uint32_t> (atomOut.size() * sizeof (std::uint64_t) - sizeof (LV2_Atom));
        output->type = urids.map (LV2_ATOM__Chunk);
        lilv_instance_run (instance, block);
        readReports();
        return outputs[0];
    }

    // Runs silent blocks, with a pause for the plug-in's message thread after each, until the
    // condition holds or five seconds pass.
    bool runUntil (const std::function<bool()>& condition)
    {
        const std::vector<float> silence (block, 0.0f);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (std::chrono::steady_clock::now() < end)
        {
            run (silence.data());
            if (condition())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return false;
    }

    // Silent blocks as runUntil runs them.
    void runBlocks (int count)
    {
        runUntil ([&, blocks = 0]() mutable { return ++blocks == count; });
    }

    // Sets a property and returns the plug-in's state once it holds the value; none when it
    // never does.
    std::optional<State> stateWith (const std::string& property, float value)
    {
        const auto before = save();
        set (property, value);
        State after;
        if (runUntil ([&] {
                after = save();
                return after != before;
            }))
            return after;
        return std::nullopt;
    }

    State save()
    {
        State state;
        stateInterface()->save (
            lilv_instance_get_handle (instance), [] (LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size, std::uint32_t type, std::uint32_t flags) {
                const auto* bytes = static_cast<const char*> (value);
                (*static_cast<State*> (handle))[key] = { type, flags, { bytes, bytes + size } };
                return LV2_STATE_SUCCESS;
            },
            &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
        return state;
    }

    void restore (const State& state)
    {
        stateInterface()->restore (
            lilv_instance_get_handle (instance), [] (LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type, std::uint32_t* flags) -> const void* {
                const auto& stored = *static_cast<const State*> (handle);
                const auto found = stored.find (key);
                if (found == stored.end())
                    return nullptr;
                *size = found->second.bytes.size();
                *type = found->second.type;
                *flags = found->second.flags;
                return found->second.bytes.data();
            },
            const_cast<State*> (&state), 0, features.data());
    }

    std::map<LV2_URID, float> reports;
    int reportCount = 0;
    float latency = 0.0f; // the plug-in's latency output port

private:
    void connect (std::uint32_t index, const std::string& symbol)
    {
        void* data = nullptr;
        if (symbol.rfind ("audio_in_", 0) == 0)
            data = inputs[symbol.back() == '1' ? 0 : 1].data();
        else if (symbol.rfind ("audio_out_", 0) == 0)
            data = outputs[symbol.back() == '1' ? 0 : 1].data();
        else if (symbol == "in")
            data = atomIn.data();
        else if (symbol == "out")
            data = atomOut.data();
        else if (symbol == "latency")
            data = &latency;
        else if (symbol == "freeWheeling")
            data = &freeWheeling;
        else if (symbol == "enabled")
            data = &enabled;
        ASSERT_NE (data, nullptr) << "an unknown port " << symbol;
        lilv_instance_connect_port (instance, index, data);
    }

    void writeInputEvents()
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (atomIn.data()), atomIn.size() * sizeof (std::uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [property, value] : pending)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pending.clear();
    }

    void readReports()
    {
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());
        if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
            return;
        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            if (event->body.type != urids.map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != urids.map (LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);
            if (property != nullptr && value != nullptr && property->type == urids.map (LV2_ATOM__URID)
                && value->type == urids.map (LV2_ATOM__Float))
            {
                reports[reinterpret_cast<const LV2_Atom_URID*> (property)->body] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
                ++reportCount;
            }
        }
    }

    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    UridMap& urids;
    LV2_Atom_Forge forge {};
    std::int32_t maxBlock = block;
    LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), urids.map (LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapFeature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> features;
    LilvInstance* instance = nullptr;

    std::vector<float> inputs[2] { std::vector<float> (block), std::vector<float> (block) };
    std::vector<float> outputs[2] { std::vector<float> (block), std::vector<float> (block) };
    std::vector<std::uint64_t> atomIn = std::vector<std::uint64_t> (8192); // 64 KiB, 8-byte aligned
    std::vector<std::uint64_t> atomOut = std::vector<std::uint64_t> (8192);
    std::vector<std::pair<LV2_URID, float>> pending;
    float freeWheeling = 0.0f;
    float enabled = 1.0f;
};

class LilvHosting : public ::testing::Test
{
protected:
    World world;
    UridMap urids;
};
} // namespace

TEST_F (LilvHosting, eachEditionIsFiledAsAnAmplifierWithoutAFileAddressForItsMaker)
{
    for (const char* edition : editions)
    {
        SCOPED_TRACE (edition);
        const auto* plugin = world.plugin (edition);
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (world.isA (plugin, LV2_CORE__AmplifierPlugin));
        auto* email = lilv_plugin_get_author_email (plugin);
        EXPECT_EQ (email, nullptr) << lilv_node_as_string (email);
        lilv_node_free (email);
    }
}

TEST_F (LilvHosting, eachEditionReportsEveryValueAfterItsInstantiationAndAfterARestoreAndNoneAtRest)
{
    for (const char* edition : editions)
    {
        SCOPED_TRACE (edition);
        const auto* plugin = world.plugin (edition);
        ASSERT_NE (plugin, nullptr);
        const auto properties = world.properties (plugin);
        ASSERT_GT (properties.size(), 100u);
        Instance instance (plugin, urids);
        ASSERT_TRUE (instance.isValid());

        // After the instantiation every property reports its value: its default.
        EXPECT_TRUE (instance.runUntil ([&] { return instance.reports.size() == properties.size(); }))
            << instance.reports.size() << " of " << properties.size() << " reported";
        for (const auto& [uri, value] : properties)
        {
            const auto reported = instance.reports.find (urids.map (uri.c_str()));
            ASSERT_NE (reported, instance.reports.end()) << uri;
            EXPECT_NEAR (reported->second, value, 1e-4f * std::max (1.0f, std::abs (value))) << uri;
        }

        // At rest nothing is reported, also not the bypass the host's enable port keeps.
        instance.reportCount = 0;
        instance.runBlocks (100);
        EXPECT_EQ (instance.reportCount, 0);

        // A state with the output trim at 6 dB, taken once the plug-in holds it.
        const auto trim = uriOf (edition) + ":out_trim";
        const auto saved = instance.stateWith (trim, 6.0f);
        ASSERT_TRUE (saved.has_value()) << "the state never took the trim";
        instance.set (trim, -6.0f);
        instance.runBlocks (4);

        // The restore reports every value again, the trim as restored.
        instance.reports.clear();
        instance.restore (*saved);
        EXPECT_TRUE (instance.runUntil ([&] { return instance.reports.size() == properties.size(); }))
            << instance.reports.size() << " of " << properties.size() << " reported after the restore";
        EXPECT_NEAR (instance.reports[urids.map (trim.c_str())], 6.0f, 1e-4f);
    }
}

TEST_F (LilvHosting, theHostsEnablePortTheBypassPropertyAndAStateWithItEachBypassEveryEdition)
{
    for (const char* edition : editions)
    {
        SCOPED_TRACE (edition);
        const auto* plugin = world.plugin (edition);
        ASSERT_NE (plugin, nullptr);
        Instance instance (plugin, urids);
        ASSERT_TRUE (instance.isValid());

        // A 110 Hz tone; a block is bypassed when it is the input delayed by the latency the
        // plug-in reports.
        std::vector<float> input;
        auto bypassedAfter = [&] (int blocks) {
            bool bypassed = false;
            for (int b = 0; b < blocks; ++b)
            {
                const auto start = input.size();
                for (int i = 0; i < block; ++i)
                    input.push_back (0.25f * std::sin (2.0f * 3.14159265f * 110.0f * static_cast<float> (start + i) / static_cast<float> (rate)));
                const auto& out = instance.run (input.data() + start);
                const auto latency = static_cast<std::size_t> (instance.latency);
                bypassed = true;
                for (std::size_t i = 0; i < block; ++i)
                    if (start + i >= latency)
                        bypassed = bypassed && std::abs (out[i] - input[start + i - latency]) < 1e-6f;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            return bypassed;
        };

        const std::string bypass = uriOf (edition) + ":bypass";
        EXPECT_FALSE (bypassedAfter (60));
        instance.setEnabled (false);
        EXPECT_TRUE (bypassedAfter (10)) << "the host's enable port";
        instance.setEnabled (true);
        EXPECT_FALSE (bypassedAfter (10));
        instance.set (bypass, 1.0f);
        EXPECT_TRUE (bypassedAfter (10)) << "the bypass property";
        instance.set (bypass, 0.0f);
        EXPECT_FALSE (bypassedAfter (10));

        // A state the host took while the property bypassed brings the bypass back.
        instance.runBlocks (200); // the plug-in's own state settles
        const auto bypassing = instance.stateWith (bypass, 1.0f);
        ASSERT_TRUE (bypassing.has_value()) << "the state never took the bypass";
        instance.set (bypass, 0.0f);
        EXPECT_FALSE (bypassedAfter (10));
        instance.restore (*bypassing);
        bool restored = false;
        for (int i = 0; i < 50 && ! restored; ++i)
            restored = bypassedAfter (4);
        EXPECT_TRUE (restored) << "a state";
    }
}
