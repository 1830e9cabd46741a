#include "cabir/synth/CabParameters.h"
#include "cabir/synth/RecipeValues.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace cabir::synth
{
namespace
{
constexpr double pi = 3.14159265358979323846;

double gainOfDb (double db)
{
    return std::pow (10.0, db / 20.0);
}

// Looks keys up in one resolved map and reads them in the recipe's value forms.
class RecipeReader
{
public:
    explicit RecipeReader (const KeyValues& recipe) : map (recipe) {}

    const std::string* find (const std::string& key) const
    {
        const auto found = map.find (key);
        return found == map.end() ? nullptr : &found->second;
    }

    bool has (const std::string& key) const { return find (key) != nullptr; }

    // Absent or empty: the default.
    double number (const std::string& key, double fallback) const
    {
        const auto* value = find (key);
        return value == nullptr || value->empty() ? fallback : readRecipeNumber (*value);
    }

    bool isWord (const std::string& key, std::string_view word) const
    {
        const auto* value = find (key);
        return value != nullptr && *value == word;
    }

    std::vector<double> list (const std::string& key, std::string_view whenAbsent = {}) const
    {
        const auto* value = find (key);
        return readRecipeNumberList (value == nullptr ? whenAbsent : std::string_view (*value));
    }

    std::vector<Xy> pairs (const std::string& key) const
    {
        const auto numbers = list (key);
        std::vector<Xy> result;
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            result.push_back ({ numbers[i], numbers[i + 1] });
        return result;
    }

    std::vector<Band> triples (const std::string& key) const
    {
        const auto* value = find (key);
        std::vector<Band> result;
        if (value == nullptr || *value == "none")
            return result;
        const auto numbers = readRecipeNumberList (*value);
        for (std::size_t i = 0; i + 2 < numbers.size(); i += 3)
            result.push_back ({ numbers[i], numbers[i + 1], numbers[i + 2] });
        return result;
    }

    RecipeRange range (const std::string& key, RecipeRange fallback) const
    {
        const auto* value = find (key);
        return value == nullptr ? fallback : readRecipeRange (*value);
    }

private:
    const KeyValues& map;
};

// The i-th number of a list, or the i-th of the key's default text when the list is shorter.
double numberOr (const std::vector<double>& numbers, std::size_t i, const std::vector<double>& defaults)
{
    return i < numbers.size() ? numbers[i] : defaults[i];
}

// The cone breakup generator: MT19937 seeded from one 32-bit word, two outputs per uniform draw.
class ModeDraws
{
public:
    explicit ModeDraws (std::uint32_t seed) : twister (seed) {}

    double uniform()
    {
        const auto a = static_cast<double> (twister());
        const auto b = static_cast<double> (twister());
        return (a + b * 4294967296.0) * 0x1p-64;
    }

    double between (RecipeRange range) { return range.low + (range.high - range.low) * uniform(); }

private:
    std::mt19937 twister;
};

// The seed's integer part modulo 2^32; fmod is exact, so even huge values wrap the same everywhere.
std::uint32_t recipeSeedWord (double seed)
{
    if (! std::isfinite (seed))
        return 0;
    auto wrapped = std::fmod (std::trunc (seed), 4294967296.0);
    if (wrapped < 0.0)
        wrapped += 4294967296.0;
    return static_cast<std::uint32_t> (wrapped);
}

// Every driver's breakup modes and sensitivity gain. The order of the draws is part of the
// recipe format: moving one draw moves every later mode of every driver.
void drawConeModes (const RecipeReader& recipe, Cab& cab)
{
    ModeDraws draws (recipeSeedWord (recipe.number ("seed", 1.0)));

    const auto count = truncateToInt32 (recipe.number ("mode_count", 16.0));
    const auto breakup = recipe.range ("breakup_hz", { 1200.0, 7000.0 });
    const auto qRange = recipe.range ("mode_Q", { 3.0, 9.0 });
    const auto residueRange = recipe.range ("mode_residue_abs", { 0.08, 0.4 });
    const auto modeGain = recipe.number ("mode_gain", 1.0);
    const auto jitter = recipe.number ("mode_spacing_jitter_fraction", 0.2);
    const bool levelBranch = recipe.has ("mode_level_rel_piston_db_first3");
    const auto levelFirst = recipe.range ("mode_level_rel_piston_db_first3", { 4.0, 8.0 });
    const auto levelRest = recipe.range ("mode_level_rel_piston_db_rest", { -2.0, 4.0 });
    const auto axisymmetricShare = recipe.number ("mode_axisymmetric_share", 0.25);
    const auto eps = recipe.number ("mode_asymmetry_eps", 0.0);

    std::vector<ConeMode> base;
    if (count > 0)
    {
        const auto step = std::log (breakup.high / breakup.low) / (std::max (count, 2) - 1);
        base.reserve (static_cast<std::size_t> (count));
        for (int i = 0; i < count; ++i)
        {
            ConeMode mode;
            mode.freqHz = breakup.low * std::exp (((2.0 * draws.uniform() - 1.0) * jitter + i) * step);
            mode.q = qRange.low * std::pow (qRange.high / qRange.low, draws.uniform());
            mode.residue = (residueRange.low + draws.uniform() * (residueRange.high - residueRange.low)) * modeGain;
            if (draws.uniform() < 0.5)
                mode.residue = -mode.residue;
            mode.radialOrder = static_cast<std::int32_t> (draws.uniform() * 6.999);
            const auto w = draws.uniform();
            mode.azimuth = draws.uniform() * 2.0 * pi;
            mode.phase = draws.uniform() * pi;
            if (levelBranch)
            {
                const auto level = draws.between (i < 3 ? levelFirst : levelRest);
                mode.residue = gainOfDb (level) - 1.0;
                if (level > 0.0 && draws.uniform() < 0.3)
                    mode.residue = -mode.residue;
                if (axisymmetricShare > draws.uniform())
                    mode.azimuthalOrder = 0;
                else
                    mode.azimuthalOrder = static_cast<std::int32_t> (draws.uniform() * 2.999) + 1;
                mode.asymmetry = draws.uniform() < 0.5 ? -eps : eps;
            }
            else
            {
                mode.azimuthalOrder = static_cast<std::int32_t> (w * 3.999);
                mode.asymmetry = 0.0;
            }
            base.push_back (mode);
        }
    }

    const auto frequencySpread = recipe.range ("driver_mode_frequency_spread_percent", { -1.5, 1.5 });
    const auto residueSpread = recipe.range ("driver_mode_residue_spread_db", { -1.0, 1.0 });
    const auto sensitivitySpread = recipe.range ("driver_sensitivity_spread_db", { -0.5, 0.5 });
    for (std::size_t driver = 0; driver < cab.driverXy.size(); ++driver)
    {
        auto modes = base;
        for (auto& mode : modes)
        {
            mode.freqHz *= 1.0 + draws.between (frequencySpread) * 0.01;
            mode.residue *= gainOfDb (draws.between (residueSpread));
        }
        cab.driverGains.push_back (gainOfDb (draws.between (sensitivitySpread)));
        cab.driverModes.push_back (std::move (modes));
    }
}
} // namespace

Cab readCabParameters (const KeyValues& map)
{
    const RecipeReader recipe (map);
    Cab cab;

    cab.driverXy = recipe.pairs ("driver_xy");
    cab.effectiveRadiusM = recipe.number ("effective_radius_m", cab.effectiveRadiusM);
    cab.coneDepthFraction = recipe.number ("cone_depth_fraction_of_radius", cab.coneDepthFraction);

    const auto baffle = recipe.list ("baffle", "0.6,0.6,0.4");
    const std::vector<double> baffleDefaults { 0.6, 0.6, 0.4 };
    cab.baffleWidthM = numberOr (baffle, 0, baffleDefaults);
    cab.baffleHeightM = numberOr (baffle, 1, baffleDefaults);
    cab.baffleDepthM = numberOr (baffle, 2, baffleDefaults);

    cab.ported = recipe.isWord ("alignment", "ported");
    cab.openBack = recipe.isWord ("alignment", "open") || recipe.isWord ("alignment", "half");
    cab.halfBack = recipe.isWord ("alignment", "half");
    cab.openBackLowpassHz = recipe.number ("open_back_lowpass_hz", cab.openBackLowpassHz);
    cab.openBackLoss = recipe.number ("open_back_loss", cab.openBackLoss);
    cab.halfBackClosedFraction = recipe.number ("half_back_closed_fraction", cab.halfBackClosedFraction);
    cab.halfBackQ = recipe.number ("half_back_Q", cab.halfBackQ);
    cab.openBackFullBelowStep = recipe.number ("open_back_full_below_step", 0.0) > 0.0;
    cab.backWallM = recipe.number ("back_wall_m", cab.backWallM);
    cab.backWallReflection = recipe.number ("back_wall_reflection", cab.backWallReflection);
    cab.openBackCavityShare = recipe.number ("open_back_cavity_share", cab.openBackCavityShare);
    cab.boxQ = recipe.number ("box_q_factor", cab.boxQ);
    cab.openQ = recipe.number ("open_q_factor", cab.openQ);

    if (const auto echo = recipe.list ("box_echo"); echo.size() >= 3)
    {
        cab.echoGain = echo[0];
        cab.echoLowHz = echo[1];
        cab.echoHighHz = echo[2];
        if (echo.size() == 3)
            cab.echoOrder = 3;
        else
            cab.echoOrder = echo[3] >= 7.0 ? 7 : echo[3] >= 2.0 ? 3
                                                                : 1;
    }

    const std::vector<double> tsDefaults { 50.0, 0.4, 30.0 };
    const auto ts = recipe.list ("ts", "50,0.4,30");
    cab.tsFsHz = numberOr (ts, 0, tsDefaults);
    cab.tsQts = numberOr (ts, 1, tsDefaults);
    cab.tsVasLitres = numberOr (ts, 2, tsDefaults);

    const std::vector<double> chamberDefaults { 60.0, 1.0, 1.0 };
    const auto chamber = recipe.list ("chamber", "60,1,1");
    cab.chamberLitres = numberOr (chamber, 0, chamberDefaults);
    cab.chamberDrivers = numberOr (chamber, 1, chamberDefaults);
    cab.chamberCount = numberOr (chamber, 2, chamberDefaults);

    cab.fbHz = recipe.number ("fb_hz", cab.fbHz);
    cab.portLossQ = recipe.number ("port_loss_Q", cab.portLossQ);
    cab.portRear = recipe.isWord ("port_face", "rear");
    cab.coneFixedMassFraction = recipe.number ("cone_fixed_mass_fraction", cab.coneFixedMassFraction);
    cab.coilCornerHz = recipe.number ("coil_corner_hz", cab.coilCornerHz);
    cab.proximityStrength = recipe.number ("proximity_strength", cab.proximityStrength);
    cab.proximityCornerHz = recipe.number ("proximity_corner_hz", cab.proximityCornerHz);
    cab.micTopCornerHz = recipe.number ("mic_top_corner_hz", cab.micTopCornerHz);
    cab.figure8 = recipe.isWord ("mic_pattern", "figure8");

    if (const auto port = recipe.pairs ("equivalent_port_xy"); ! port.empty())
    {
        cab.portX = port.front().x;
        cab.portY = port.front().y;
    }
    cab.portAreaCm2 = recipe.number ("equivalent_port_area_cm2", cab.portAreaCm2);
    if (cab.portRear)
        cab.portAreaCm2 *= 0.35;
    cab.portLeakLowpassHz = recipe.number ("port_high_frequency_leakage_lowpass_hz", cab.portLeakLowpassHz);

    cab.wooferLowpassHz = recipe.number ("woofer_lowpass_hz", cab.wooferLowpassHz);
    cab.wooferEnvelopeQ = recipe.number ("woofer_envelope_Q", cab.wooferEnvelopeQ);
    cab.coneDecoupleHz = recipe.number ("cone_decouple_hz", recipe.range ("breakup_hz", { 1200.0, 7000.0 }).low);
    if (const auto second = recipe.list ("woofer_lowpass_second"); second.size() >= 2)
    {
        cab.wooferLowpass2Hz = second[0];
        cab.wooferLowpass2Q = second[1];
    }
    if (const auto capTop = recipe.list ("cap_top"); capTop.size() >= 4)
        cab.capTop = { gainOfDb (capTop[0]), capTop[1], capTop[2], capTop[3] };
    if (const auto tailTop = recipe.list ("top_tail"); tailTop.size() >= 3)
        cab.tailTop = { gainOfDb (tailTop[0]), tailTop[1], tailTop[2] };
    if (const auto boxTail = recipe.list ("box_tail"); boxTail.size() >= 5)
        cab.boxTail = { gainOfDb (boxTail[0]), gainOfDb (boxTail[4]), boxTail[1], boxTail[2], boxTail[3] };
    cab.coneDecoupleFloor = recipe.number ("cone_decouple_floor", cab.coneDecoupleFloor);
    cab.coneFloorJitterMs = recipe.number ("cone_floor_jitter_ms", cab.coneFloorJitterMs);
    const auto floorLowpass = recipe.number ("cone_floor_lowpass_hz", 0.0);
    cab.coneFloorLowpassHz = floorLowpass > 0.0 ? floorLowpass : cab.wooferLowpassHz;

    cab.bodyEq = recipe.triples ("body_eq");
    for (const auto& band : recipe.triples ("top_eq"))
        cab.bodyEq.push_back (band);
    cab.cavityModes = recipe.triples ("cavity_modes");
    if (cab.cavityModes.empty())
        cab.cavityModes = recipe.triples ("cavity_modes_per_chamber");
    cab.panelModes = recipe.triples ("panel_modes");

    if (! recipe.isWord ("horn", "absent"))
    {
        const auto horn = recipe.pairs ("horn_xy");
        cab.hornPresent = ! horn.empty();
        if (cab.hornPresent)
        {
            cab.hornX = horn.front().x;
            cab.hornY = horn.front().y;
        }
    }
    cab.hornCrossoverHz = recipe.number ("horn_crossover_hz", cab.hornCrossoverHz);
    cab.hornFilterQ = recipe.number ("horn_filter_Q", cab.hornFilterQ);
    cab.hornLevelGiven = recipe.has ("horn_at_mic_db");
    if (cab.hornLevelGiven)
        cab.hornLevelDb = recipe.number ("horn_at_mic_db", -10.0);
    else
        cab.hornLevelDb = recipe.number ("horn_sensitivity_relative_one_woofer_db", 6.0) + recipe.number ("horn_attenuator_db", -6.0);
    cab.hornLowpassHz = recipe.number ("horn_lowpass_hz", cab.hornLowpassHz);
    cab.hornExtraDepthM = recipe.number ("horn_extra_acoustic_depth_m", cab.hornExtraDepthM);
    cab.hornResponseEq = recipe.triples ("horn_response_eq");

    cab.diffractionDb = recipe.number ("diffraction_total_amplitude_db", cab.diffractionDb);
    cab.diffractionLowpassHz = recipe.number ("diffraction_lowpass_hz", cab.diffractionLowpassHz);
    cab.micHighpassHz = recipe.number ("mic_highpass_hz", cab.micHighpassHz);
    cab.micLowpassHz = recipe.number ("mic_lowpass_hz", cab.micLowpassHz);
    if (const auto offAxis = recipe.list ("mic_off_axis"); offAxis.size() >= 2)
    {
        cab.offAxisDb = offAxis[0];
        cab.offAxisHz = offAxis[1];
    }
    cab.micPresenceEq = recipe.triples ("mic_presence_eq");

    cab.micDistanceM = recipe.number ("mic_distance_m", recipe.number ("mic_distance_from_cap_plane_m", 0.05));
    cab.micX = recipe.number ("mic_radial_offset_fraction", cab.micX);
    cab.micTiltDeg = recipe.number ("mic_axis_tilt_deg", cab.micTiltDeg);
    cab.recipeMicDistanceM = cab.micDistanceM;
    cab.recipeMicOffset = cab.micX;
    cab.recipeMicTiltDeg = cab.micTiltDeg;

    cab.baffleStepDepthDb = recipe.number ("baffle_step_depth_db", cab.baffleStepDepthDb);
    cab.floorGapM = recipe.number ("floor_gap_m", cab.floorGapM);
    cab.floorReflection = recipe.number ("floor_reflection", cab.floorReflection);
    cab.roomWidthM = recipe.number ("room_width_m", cab.roomWidthM);
    cab.roomLengthM = recipe.number ("room_length_m", cab.roomLengthM);
    cab.roomHeightM = recipe.number ("room_height_m", cab.roomHeightM);
    cab.roomBackM = recipe.number ("room_back_m", cab.roomBackM);
    cab.roomSideM = recipe.number ("room_side_m", cab.roomSideM);
    cab.roomAbsorption = recipe.number ("room_absorption", cab.roomAbsorption);
    cab.roomAbsorptionHigh = recipe.number ("room_absorption_high", cab.roomAbsorption);
    cab.roomTail = recipe.number ("room_tail", cab.roomTail);
    cab.lengthMs = recipe.number ("length_ms", cab.lengthMs);
    cab.tailFadeMs = recipe.number ("tail_fade_ms", cab.tailFadeMs);

    drawConeModes (recipe, cab);
    return cab;
}
} // namespace cabir::synth
