#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The in-memory form of a rig description: which captures a device has, the controls they were
// taken at, how its tone controls and its dry/wet blend behave, and the facts on its plate.
// Plain values, built once by the rig description reader (or by the device library around a
// single capture file) and never changed afterwards; they cross threads only as whole copies.
// Members that come from "rig.json" bear the description's own member names.
namespace wendmark::rigplayer
{
using TextMap = std::map<std::string, std::string>;

// The text without white space (space and ASCII 9 to 13) at either end.
std::string_view trimWhiteSpace (std::string_view text);

// A hand-written word as it is compared where case and padding don't count: trimmed and
// lower-cased (ASCII letters).
std::string foldedWord (std::string_view text);

// A setting text that stands for a position on a control's travel: after trimming white space
// (space and ASCII 9 to 13) from both ends, 1 to 6 ASCII digits. Gives its value (0 to 999999).
bool positionNumber (std::string_view text, int& value);

enum BandType : int
{
    lowShelf = 0,
    bell = 1,
    highShelf = 2,
    // A high shelf of the band's gain whose whole output also moves by minus gain times pivot.
    tilt = 3,
};

// "low_shelf", "bell", "high_shelf", "tilt", compared exactly; any other word leaves type alone.
bool bandTypeFromText (std::string_view text, int& type);

struct GearPlate
{
    std::string make;
    std::string model;
    std::string type;
    int year = 0;
    std::string serial_number;
    std::string designed_in;
    std::string made_in;
    std::string url; // empty, or beginning with "https://"
};

// A unit's high-pass or low-pass filter; off while hz is 0.
struct FilterSpec
{
    double hz = 0.0;
    int db_per_oct = 0;
    std::string placement = "post"; // "pre", "post"; any other word leaves the filter off
};

struct Control
{
    enum Role : int
    {
        channel = 0,
        gain = 1,
        boost = 2,
        topology = 3,
        generic = 4,
    };

    std::string name;
    int role = generic;
    std::vector<std::string> values; // numbers, flags and null kept as their JSON text
    std::vector<std::string> labels;
    int sweep = 0; // steps of the full travel; a position number n lies at n / sweep

    // The setting used when none is stored: a boost's "off" value, a gain's middle value,
    // otherwise the first value.
    std::string defaultValue() const;
};

// An alignment stored in the description; the captured block turns it into the player's own.
struct CleanMatchSpec
{
    int lag_samples = 0;            // 0 to 48000
    int polarity = 1;               // -1 or 1
    std::vector<double> allpass_hz; // at most two corners, each finite and at least 1 Hz
};

struct CaptureFile
{
    std::string file;
    TextMap settings; // control name to the setting this capture was taken at
    double input_db = 0.0;
    std::optional<int> lag_samples;       // -48000 to 48000
    std::optional<int> input_lag_samples; // -48000 to 48000
    std::optional<int> polarity;          // -1 or 1
    std::optional<int> epochs;            // 0 to 2147483647
    std::optional<double> esr;            // finite, not negative
    std::optional<CleanMatchSpec> clean_match;
};

struct CaptureSet
{
    std::string name; // the plate's model, or the rig's name when that is empty
    std::string rig_id;
    std::string slot;
    std::vector<Control> controls;
    std::vector<CaptureFile> files;
};

// Measured curves lie on n points spaced logarithmically from f_lo to f_hi, both ends included.
struct Grid
{
    double f_lo = 20.0;
    double f_hi = 20000.0;
    int points = 0;
};

// The part of a grid whose measurement is trusted.
struct Trusted
{
    double lo_hz = 0.0;
    double hi_hz = 0.0;
    int lo_index = 0;
    int hi_index = 0;
    double span_db = 0.0;
    int levels = 0;
};

struct EqBand
{
    int type = bell;
    double hz = 0.0;
    double q = 0.0;
    double gain_db = 0.0;
    double pivot = 0.5; // 0 to 1, used by tilt bands only
};

// An EQ band whose gain follows its section's setting: 0 dB at the reference position, range_db
// at the two ends of the travel.
struct SweepBand
{
    int type = bell;
    double hz = 0.0;
    double q = 0.0;
    std::array<double, 2> range_db { 0.0, 0.0 };
    double pivot = 0.5;                       // tilt bands: stored as written, used clamped to 0..1
    std::array<double, 2> hz_at { 0.0, 0.0 }; // 0: the frequency stays at hz at that end
    std::array<double, 2> q_at { 0.0, 0.0 };  // 0: the Q stays at q at that end
    std::string hz_by;                        // a selector section that gives this band's frequency
};

// One tone control: either positions (selector, band or measured, one form throughout) or
// sweep bands, never both.
struct Section
{
    struct Position
    {
        std::string value;
        std::string label;
        double norm = 0.0; // fraction of the travel; 0 when the sweep is below 1
        double level_db = 0.0;
        std::vector<double> db;       // measured: one gain per grid point
        std::vector<EqBand> sections; // band position: fixed bands in force here
        double hz = 0.0;              // selector position: frequency it selects
        double q = 0.0;               // selector position: Q it selects, 0 for none
    };

    std::string name;
    int sweep = 0;
    std::string placement = "post";
    std::string reference;
    TextMap operating_point;
    std::string default_; // "default" in the description
    Grid grid;
    Trusted trusted;
    std::vector<Position> positions;
    std::vector<SweepBand> sections;

    // The normalised position (0 to 1) of a position-number setting on a numbered travel.
    bool normOf (std::string_view setting, double& norm) const;
    // The signed offset of a normalised position from the reference: -1 at the low end, 0 at the
    // reference, 1 at the high end; 0 when the travel or the reference is not numbered.
    double offsetFromReference (double norm) const;
    // The frequency and Q a selector section gives at a setting, interpolated between positions.
    bool sweepAt (std::string_view setting, double& hz, double& q) const;
};

struct Blend
{
    struct Position
    {
        std::string value;
        std::string label;
        double norm = 0.0;
        double dry_db = -120.0; // -120 dB or less is silence
        double wet_db = 0.0;
    };

    std::string name;
    int sweep = 0;
    std::string reference;
    std::string dry_end;
    std::string law = "linear";
    bool gains_measured = false;
    int polarity = 1;     // sign of the dry path
    std::string default_; // "default" in the description
    TextMap operating_point;
    Grid grid;
    Trusted trusted;
    std::vector<double> dry;
    double dry_level_db = 0.0;
    std::vector<Position> positions;

    // The {dry, wet} gains at a setting: a position number on a numbered travel interpolates the
    // positions' linear amplitudes, any other setting names a position; {0, 1} when neither finds
    // one. The dry gain carries the dry level and the blend's polarity.
    std::pair<double, double> gainsAt (std::string_view setting) const;
};

struct RigUnit
{
    enum Kind : int
    {
        nam = 0,
        ir = 1,
        eq = 2,
        other = 3,
    };

    int kind = other;
    std::string kind_text;
    std::string slot;
    GearPlate gear;
    std::string tone_type;
    std::string voicing;
    std::string circuit;
    double input_db = 0.0;
    double output_db = 0.0;
    FilterSpec high_pass;
    FilterSpec low_pass;

    // Neural-capture units.
    CaptureSet captures;
    std::vector<Section> tone;
    std::vector<Blend> blend; // the player uses the first one

    // Impulse-response units.
    std::vector<std::string> files;

    // EQ units.
    std::string model;
    TextMap defaults;
    std::vector<std::string> hidden;
    bool tone_only = false;
    bool show_curve = true;
};

struct Rig
{
    std::string rig_id;
    std::string name;
    std::string modeled_by;
    std::string family_id;
    std::string picture;
    std::string url; // empty, or beginning with "https://"
    std::vector<RigUnit> chain;
};
} // namespace wendmark::rigplayer
