#include "capture/RigToneReader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace wendmark::rigplayer
{
namespace
{
enum class Form
{
    measured,
    selector,
    band,
};

// Every named section element as met, before anything is dropped; the cross-checks need them.
struct RegisterEntry
{
    std::string name;
    bool selector = false;
    bool q = false;
};

// Every sweep band element that names a selector section in "hz_by".
struct SelectorReference
{
    std::string name;
    bool qAt = false;
};

struct WorkingLists
{
    std::vector<RegisterEntry> sections;
    std::vector<SelectorReference> references;
};

enum class Outcome
{
    kept,
    dropped,
    refused,
};

bool finitePositive (const Json& value, const char* key)
{
    const auto& member = memberOf (value, key);
    return member.is_number() && std::isfinite (member.get<double>()) && member.get<double>() > 0.0;
}

bool carriesSweepMembers (const Json& band)
{
    return hasMember (band, "range_db") || hasMember (band, "hz_at") || hasMember (band, "q_at") || hasMember (band, "hz_by");
}

// Which form the section's positions take; false refuses the file (two forms in one position,
// forms mixed across positions, or a fixed band carrying members of a sweep band).
bool surveyPositions (const Json& element, Form& form, bool& qNoted)
{
    bool sawHz = false, sawDb = false, sawBands = false;
    qNoted = false;

    if (const auto& positions = memberOf (element, "positions"); positions.is_array())
    {
        for (const auto& position : positions)
        {
            if (! position.is_object())
                continue;

            const bool hz = hasMember (position, "hz");
            const bool db = hasMember (position, "db");
            const bool bands = hasMember (position, "sections");
            if (int (hz) + int (db) + int (bands) > 1)
                return false;

            sawHz = sawHz || hz;
            sawDb = sawDb || db;
            sawBands = sawBands || bands;
            qNoted = qNoted || (hz && hasMember (position, "q"));

            if (const auto& fixed = memberOf (position, "sections"); fixed.is_array())
                for (const auto& band : fixed)
                    if (band.is_object() && carriesSweepMembers (band))
                        return false;
        }
    }

    if (int (sawHz) + int (sawDb) + int (sawBands) > 1)
        return false;

    form = sawHz ? Form::selector : sawBands ? Form::band
                                             : Form::measured;
    return true;
}

bool distinctValues (const Json& positions)
{
    std::set<std::string> seen;
    for (const auto& position : positions)
    {
        if (! position.is_object())
            continue;
        auto value = stringOr (position, "value", {});
        if (! value.empty() && ! seen.insert (std::move (value)).second)
            return false;
    }
    return true;
}

bool readFixedBand (const Json& element, EqBand& band)
{
    if (! element.is_object() || ! bandTypeFromText (stringOr (element, "type", {}), band.type))
        return false;

    band.hz = doubleOr (element, "hz", 0.0);
    band.q = doubleOr (element, "q", 0.0);
    band.gain_db = doubleOr (element, "gain_db", 0.0);
    band.pivot = band.type == tilt ? std::clamp (doubleOr (element, "pivot", 0.5), 0.0, 1.0) : 0.5;
    return band.hz > 0.0 && band.q > 0.0 && std::isfinite (band.gain_db);
}

// An end of a sweep band's travel equal to its reference value is stored as 0 ("stays").
bool readEnds (const Json& element, const char* key, double reference, std::array<double, 2>& ends)
{
    if (! hasMember (element, key))
        return true;

    double low = 0.0, high = 0.0;
    if (! numberPair (element, key, low, high) || ! (low > 0.0) || ! (high > 0.0))
        return false;

    ends = { low == reference ? 0.0 : low, high == reference ? 0.0 : high };
    return true;
}

bool readSweepBand (const Json& element, SweepBand& band)
{
    if (! element.is_object() || ! bandTypeFromText (stringOr (element, "type", {}), band.type))
        return false;

    band.hz = doubleOr (element, "hz", 0.0);
    band.q = doubleOr (element, "q", 0.0);
    if (! (band.hz > 0.0) || ! (band.q > 0.0) || ! numberPair (element, "range_db", band.range_db[0], band.range_db[1]))
        return false;

    if (band.type == tilt && hasMember (element, "pivot"))
    {
        const auto& pivot = memberOf (element, "pivot");
        if (! pivot.is_number())
            return false;
        band.pivot = pivot.get<double>();
    }

    band.hz_by = stringOr (element, "hz_by", {});
    return readEnds (element, "hz_at", band.hz, band.hz_at) && readEnds (element, "q_at", band.q, band.q_at);
}

// Reads the positions by form; false makes the section invalid.
bool readPositions (const Json& element, Form form, bool qNoted, Section& section)
{
    if (form == Form::measured && section.grid.points <= 0)
        return true;

    const auto& positions = memberOf (element, "positions");
    if (! positions.is_array())
        return true;

    const bool numbered = section.sweep >= 1;

    for (const auto& item : positions)
    {
        if (! item.is_object())
            continue;

        Section::Position position;
        position.value = stringOr (item, "value", {});
        position.label = stringOr (item, "label", {});
        if (numbered)
            position.norm = doubleOr (item, "norm", 0.0);

        if (form == Form::selector)
        {
            if (! finitePositive (item, "hz") || (qNoted && ! finitePositive (item, "q")))
                return false;
            position.hz = doubleOr (item, "hz", 0.0);
            position.q = doubleOr (item, "q", 0.0);

            if (numbered)
            {
                const auto& norm = memberOf (item, "norm");
                if (! norm.is_number() || ! std::isfinite (position.norm) || position.norm < 0.0 || position.norm > 1.0
                    || (! section.positions.empty() && ! (position.norm > section.positions.back().norm)))
                    return false;
            }
        }
        else if (form == Form::band)
        {
            const auto& fixed = memberOf (item, "sections");
            if (! fixed.is_array())
                return false;
            for (const auto& bandElement : fixed)
            {
                EqBand band;
                if (! readFixedBand (bandElement, band))
                    return false;
                position.sections.push_back (band);
            }
        }
        else
        {
            position.level_db = doubleOr (item, "level_db", 0.0);
            position.db = numbersOf (item, "db");
            if (position.db.size() != static_cast<std::size_t> (section.grid.points))
                continue;
        }

        if (! position.value.empty())
            section.positions.push_back (std::move (position));
    }
    return true;
}

bool surveySweepBands (const Json& element, WorkingLists& lists)
{
    const auto& bands = memberOf (element, "sections");
    if (! bands.is_array())
        return true;

    for (const auto& band : bands)
    {
        if (! band.is_object() || ! hasMember (band, "hz_by"))
            continue;

        const auto& hzBy = memberOf (band, "hz_by");
        if (! hzBy.is_string() || hzBy.get_ref<const std::string&>().empty() || hasMember (band, "hz_at"))
            return false;
        lists.references.push_back ({ hzBy.get<std::string>(), hasMember (band, "q_at") });
    }
    return true;
}

bool readSweepBands (const Json& element, Section& section)
{
    const auto& bands = memberOf (element, "sections");
    if (! bands.is_array())
        return true;

    for (const auto& item : bands)
    {
        SweepBand band;
        if (! readSweepBand (item, band))
            return false;
        section.sections.push_back (std::move (band));
    }
    return true;
}

bool hasPositionValued (const Section& section, const std::string& value)
{
    return std::any_of (section.positions.begin(), section.positions.end(), [&] (const auto& p) { return p.value == value; });
}

bool keeps (const Section& section)
{
    if (! section.positions.empty() && ! hasPositionValued (section, section.reference))
        return false;
    if (section.sections.empty() && section.positions.size() < 2)
        return false;
    return ! section.name.empty() && section.positions.empty() != section.sections.empty();
}

Outcome readSection (const Json& element, WorkingLists& lists, Section& section)
{
    if (hasMember (element, "positions") && hasMember (element, "sections"))
        return Outcome::refused;

    section.name = stringOr (element, "name", {});
    section.sweep = intOr (element, "sweep", 0);
    section.placement = stringOr (element, "placement", "post");
    section.reference = stringOr (element, "reference", {});
    section.default_ = stringOr (element, "default", {});
    section.operating_point = scalarMembers (element, "operating_point");
    readTrusted (element, section.trusted);
    readGrid (element, section.grid);

    Form form = Form::measured;
    bool qNoted = false;
    if (! surveyPositions (element, form, qNoted))
        return Outcome::refused;

    if (! section.name.empty())
        lists.sections.push_back ({ section.name, form == Form::selector, qNoted });

    if (form == Form::selector)
    {
        if (! section.name.empty() && ! distinctValues (memberOf (element, "positions")))
            return Outcome::refused;
        section.placement = "post";
        section.grid = {};
        section.trusted = {};
    }

    if (memberOf (element, "positions").is_array())
    {
        if (! normsFollowSweep (element, section.sweep))
            return Outcome::refused;
        if (form == Form::band && section.sweep >= 1)
            return Outcome::refused;
    }

    bool valid = readPositions (element, form, qNoted, section);

    if (! surveySweepBands (element, lists))
        return Outcome::refused;

    valid = valid && readSweepBands (element, section);

    if (! section.sections.empty())
    {
        int reference = 0;
        valid = valid && positionNumber (section.reference, reference) && reference <= section.sweep && section.sweep >= 1;
    }

    if (! valid)
        return Outcome::dropped;

    // A default that names no position is only forgotten; the section itself may stay.
    if (section.sweep < 1 && ! section.default_.empty() && ! hasPositionValued (section, section.default_))
        section.default_.clear();

    return keeps (section) ? Outcome::kept : Outcome::dropped;
}

bool isSelector (const Section& section)
{
    return ! section.positions.empty() && section.sections.empty() && section.positions.front().hz > 0.0;
}

bool crossCheck (const WorkingLists& lists, std::vector<Section>& tone)
{
    for (const auto& reference : lists.references)
    {
        const RegisterEntry* match = nullptr;
        int count = 0;
        for (const auto& entry : lists.sections)
            if (entry.name == reference.name && ++count == 1)
                match = &entry;

        if (count != 1 || ! match->selector || (reference.qAt && match->q))
            return false;
    }

    for (const auto& entry : lists.sections)
    {
        if (! entry.selector)
            continue;
        const auto count = std::count_if (lists.references.begin(), lists.references.end(),
                                          [&] (const auto& reference) { return reference.name == entry.name; });
        if (count != 1)
            return false;
    }

    for (auto& section : tone)
    {
        for (auto& band : section.sections)
        {
            if (band.hz_by.empty())
                continue;

            const Section* driver = nullptr;
            for (const auto& candidate : tone)
                if (candidate.name == band.hz_by && isSelector (candidate))
                    driver = &candidate;

            if (driver == nullptr)
            {
                band.hz_by.clear();
                continue;
            }

            const Section::Position* at = nullptr;
            for (const auto& position : driver->positions)
                if (position.value == driver->reference)
                    at = &position;

            if (at == nullptr || at->hz != band.hz || (at->q > 0.0 && at->q != band.q))
                return false;
        }
    }

    std::set<std::string> used;
    for (const auto& section : tone)
        for (const auto& band : section.sections)
            if (! band.hz_by.empty())
                used.insert (band.hz_by);

    tone.erase (std::remove_if (tone.begin(), tone.end(),
                                [&] (const Section& section) { return isSelector (section) && used.count (section.name) == 0; }),
                tone.end());
    return true;
}
} // namespace

bool readTone (const Json& unit, std::vector<Section>& tone)
{
    WorkingLists lists;
    tone.clear();

    if (const auto& elements = memberOf (unit, "tone"); elements.is_array())
    {
        for (const auto& element : elements)
        {
            if (! element.is_object())
                continue;

            Section section;
            const auto outcome = readSection (element, lists, section);
            if (outcome == Outcome::refused)
                return false;
            if (outcome == Outcome::kept)
                tone.push_back (std::move (section));
        }
    }

    return crossCheck (lists, tone);
}

bool readToneAndBlend (const Json& unitValue, RigUnit& unit)
{
    std::vector<Section> tone;
    std::vector<Blend> blends;
    if (! readTone (unitValue, tone) || ! readBlends (unitValue, blends))
        return false;

    unit.tone = std::move (tone);
    unit.blend = std::move (blends);
    return true;
}
} // namespace wendmark::rigplayer
