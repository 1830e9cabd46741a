#include "capture/RigReader.h"

#include "capture/RigJson.h"
#include "capture/RigToneReader.h"

#include <cmath>
#include <limits>

namespace wendmark::rigplayer
{
namespace
{
constexpr std::int64_t maxLag = 48000;

int kindOf (const std::string& word)
{
    if (word == "nam")
        return RigUnit::nam;
    if (word == "ir")
        return RigUnit::ir;
    if (word == "eq")
        return RigUnit::eq;
    return RigUnit::other;
}

int roleOf (const std::string& word)
{
    static constexpr std::pair<std::string_view, Control::Role> words[] {
        { "channel", Control::channel }, { "gain", Control::gain }, { "boost", Control::boost }, { "topology", Control::topology }
    };
    for (const auto& [text, role] : words)
        if (word == text)
            return role;
    return Control::generic;
}

std::vector<std::string> stringsOf (const Json& value, const char* key)
{
    std::vector<std::string> texts;
    if (const auto& member = memberOf (value, key); member.is_array())
        for (const auto& element : member)
            if (element.is_string())
                texts.push_back (element.get<std::string>());
    return texts;
}

void readGear (const Json& value, GearPlate& gear)
{
    if (! value.is_object())
        return;
    gear.make = stringOr (value, "make", {});
    gear.model = stringOr (value, "model", {});
    gear.type = stringOr (value, "type", {});
    gear.year = intOr (value, "year", 0);
    gear.serial_number = stringOr (value, "serial_number", {});
    gear.designed_in = stringOr (value, "designed_in", {});
    gear.made_in = stringOr (value, "made_in", {});
    gear.url = httpsOr (value, "url");
}

std::vector<Control> readControls (const Json& unit)
{
    std::vector<Control> controls;
    const auto& elements = memberOf (unit, "controls");
    if (! elements.is_array())
        return controls;

    for (const auto& element : elements)
    {
        if (! element.is_object())
            continue;

        Control control;
        control.name = stringOr (element, "name", {});
        control.role = roleOf (stringOr (element, "role", "generic"));
        if (const auto& values = memberOf (element, "values"); values.is_array())
            for (const auto& value : values)
                if (auto text = scalarText (value))
                    control.values.push_back (std::move (*text));
        control.labels = stringsOf (element, "labels");
        control.sweep = intOr (element, "sweep", 0);

        if (! control.name.empty() && ! control.values.empty())
            controls.push_back (std::move (control));
    }
    return controls;
}

std::optional<CleanMatchSpec> readCleanMatch (const Json& file)
{
    const auto& value = memberOf (file, "clean_match");
    if (! value.is_object())
        return std::nullopt;

    const auto lag = integerIn (value, "lag_samples", 0, maxLag);
    const auto polarity = integerIn (value, "polarity", -1, 1);
    if (! lag || ! polarity || *polarity == 0)
        return std::nullopt;

    CleanMatchSpec match { *lag, *polarity, {} };
    if (hasMember (value, "allpass_hz"))
    {
        const auto& corners = memberOf (value, "allpass_hz");
        if (! corners.is_array() || corners.size() > 2)
            return std::nullopt;
        for (const auto& corner : corners)
        {
            if (! corner.is_number() || ! std::isfinite (corner.get<double>()) || corner.get<double>() < 1.0)
                return std::nullopt;
            match.allpass_hz.push_back (corner.get<double>());
        }
    }
    return match;
}

std::vector<CaptureFile> readCaptureFiles (const Json& unit)
{
    std::vector<CaptureFile> files;
    const auto& elements = memberOf (unit, "files");
    if (! elements.is_array())
        return files;

    for (const auto& element : elements)
    {
        if (! element.is_object())
            continue;

        CaptureFile file;
        file.file = stringOr (element, "file", {});
        file.settings = scalarMembers (element, "settings");
        file.input_db = doubleOr (element, "input_db", 0.0);
        file.lag_samples = integerIn (element, "lag_samples", -maxLag, maxLag);
        file.input_lag_samples = integerIn (element, "input_lag_samples", -maxLag, maxLag);
        if (const auto polarity = integerIn (element, "polarity", -1, 1); polarity && *polarity != 0)
            file.polarity = polarity;
        file.clean_match = readCleanMatch (element);
        file.epochs = integerIn (element, "epochs", 0, std::numeric_limits<int>::max());
        if (const double esr = doubleOr (element, "esr", -1.0); std::isfinite (esr) && esr >= 0.0)
            file.esr = esr;

        if (! file.file.empty())
            files.push_back (std::move (file));
    }
    return files;
}

// False when a neural-capture unit's tone or blend refuses the whole file.
bool readUnit (const Json& value, const Rig& rig, RigUnit& unit)
{
    unit.kind_text = stringOr (value, "kind", {});
    unit.kind = kindOf (unit.kind_text);
    unit.slot = stringOr (value, "slot", {});
    readGear (memberOf (value, "gear"), unit.gear);
    unit.tone_type = stringOr (value, "tone_type", {});
    unit.voicing = stringOr (value, "voicing", {});
    unit.circuit = stringOr (value, "circuit", {});
    unit.input_db = doubleOr (value, "input_db", 0.0);
    unit.output_db = doubleOr (value, "output_db", 0.0);
    readFilterSpec (value, "high_pass", unit.high_pass);
    readFilterSpec (value, "low_pass", unit.low_pass);

    switch (unit.kind)
    {
        case RigUnit::eq:
            unit.model = stringOr (value, "model", {});
            unit.tone_only = boolOr (value, "tone_only", false);
            unit.show_curve = boolOr (value, "show_curve", true);
            unit.defaults = scalarMembers (value, "defaults");
            unit.hidden = stringsOf (value, "hidden");
            return true;

        case RigUnit::ir:
            unit.files = stringsOf (value, "files");
            return true;

        case RigUnit::nam:
            unit.captures.name = unit.gear.model.empty() ? rig.name : unit.gear.model;
            unit.captures.rig_id = rig.rig_id;
            unit.captures.slot = unit.slot;
            unit.captures.controls = readControls (value);
            unit.captures.files = readCaptureFiles (value);
            return readToneAndBlend (value, unit);

        default:
            return true;
    }
}

bool schemaAccepted (const Json& document)
{
    return ! hasMember (document, "schema") || integerIn (document, "schema", 1, 5).has_value();
}

Rig readRig (std::string_view text, bool& ok)
{
    const auto document = Json::parse (text.begin(), text.end(), nullptr, false, false);
    if (document.is_discarded() || ! document.is_object())
        return {};

    if (stringOr (document, "format", {}) != "kestrunerig" || ! schemaAccepted (document))
        return {};

    Rig rig;
    rig.rig_id = stringOr (document, "rig_id", {});
    rig.family_id = stringOr (document, "family_id", {});
    rig.name = stringOr (document, "name", {});
    rig.modeled_by = stringOr (document, "modeled_by", {});
    rig.picture = stringOr (document, "picture", {});
    rig.url = httpsOr (document, "url");

    const auto& chain = memberOf (document, "chain");
    if (! chain.is_array())
        return rig;

    for (const auto& element : chain)
    {
        if (! element.is_object())
            continue;

        RigUnit unit;
        if (! readUnit (element, rig, unit))
            return {};
        rig.chain.push_back (std::move (unit));
    }

    ok = true;
    return rig;
}
} // namespace

Rig parseRig (std::string_view text, bool& ok)
{
    ok = false;
    try
    {
        return readRig (text, ok);
    }
    catch (...)
    {
        // Only running out of memory can get here; it reads as a refusal like any bad text.
        ok = false;
        return {};
    }
}
} // namespace wendmark::rigplayer
