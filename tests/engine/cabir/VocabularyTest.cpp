#include "cabir/Vocabulary.h"

#include "cabir/State.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using kestruneamp::device::Cabinets::bassVocabulary;
using kestruneamp::device::Cabinets::guitarVocabulary;
using kestruneamp::device::Cabinets::hasBox;
using kestruneamp::device::Cabinets::Vocabulary;

namespace
{
// The nominal driver size in inches that a box's label derives from its drawn radius.
int nominalInches (float radius)
{
    return radius > 0.15f ? 15 : radius > 0.12f ? 12
                             : radius > 0.095f  ? 10
                             : radius > 0.07f   ? 8
                                                : 6;
}

bool holds (const std::vector<std::string>& list, const std::string& id)
{
    return std::find (list.begin(), list.end(), id) != list.end();
}

cabir::State describing (const char* box)
{
    cabir::State s;
    s.box = box;
    return s;
}
} // namespace

TEST (CabinetVocabulary, boxIndexFindsAnIdOnlyByItsExactBytes)
{
    const auto& bass = bassVocabulary();
    ASSERT_EQ (bass.boxes.size(), 28u);
    EXPECT_EQ (bass.boxIndex ("1x15-classic"), 0);
    EXPECT_EQ (bass.boxIndex ("2x15-light"), 27);
    EXPECT_EQ (bass.boxIndex ("4x12-closed"), -1);
    EXPECT_EQ (bass.boxIndex ("1X15-CLASSIC"), -1);
    EXPECT_EQ (bass.boxIndex ("1x15-Classic"), -1);
    EXPECT_EQ (bass.boxIndex (""), -1);
    EXPECT_EQ (guitarVocabulary().boxIndex ("1x10-open"), 6);
}

TEST (CabinetVocabulary, ownBackComesFromTheBackListsNotFromThePort)
{
    const auto& bass = bassVocabulary();
    const auto back = [] (const Vocabulary& v, const char* id) { return v.ownBack (v.boxes[static_cast<std::size_t> (v.boxIndex (id))]); };

    EXPECT_EQ (back (bass, "4x10-classic"), 0);
    EXPECT_EQ (back (bass, "2x10-classic"), 1); // no port of its own, still ported
    EXPECT_EQ (back (bass, "1x15-classic"), 1);
    EXPECT_EQ (std::count_if (bass.boxes.begin(), bass.boxes.end(), [&bass] (const auto& b) { return bass.ownBack (b) == 0; }), 7);

    const auto& guitar = guitarVocabulary();
    EXPECT_EQ (back (guitar, "4x12-closed"), 0);
    EXPECT_EQ (back (guitar, "2x12-vertical"), 3);
    EXPECT_EQ (back (guitar, "1x10-open"), 2);
}

TEST (CabinetVocabulary, maxBoxSizeTakesWidthAndHeightFromDifferentBoxes)
{
    const auto bass = bassVocabulary().maxBoxSize();
    EXPECT_EQ (bass.width, 0.72f);  // 2x12-neo
    EXPECT_EQ (bass.height, 1.24f); // 8x10-plain
    const auto guitar = guitarVocabulary().maxBoxSize();
    EXPECT_EQ (guitar.width, 0.76f);
    EXPECT_EQ (guitar.height, 0.76f);
}

TEST (CabinetVocabulary, hasBoxComparesTheDescriptionsBoxByBytes)
{
    const auto& guitar = guitarVocabulary().boxes;
    EXPECT_FALSE (hasBox (guitar, describing ("8x10-classic")));
    EXPECT_TRUE (hasBox (guitar, describing ("2x12-vertical")));
    EXPECT_FALSE (hasBox (guitar, describing ("2X12-VERTICAL")));
    EXPECT_FALSE (hasBox (guitar, describing ("")));
    EXPECT_TRUE (hasBox (bassVocabulary().boxes, describing ("8x10-classic")));
}

TEST (CabinetVocabulary, everyBoxAgreesWithItsIdAndTheListsNameOnlyWhatExists)
{
    const char* bassFamilies[] = { "classic", "round", "plain", "neo", "light" };

    for (const auto* vocabulary : { &bassVocabulary(), &guitarVocabulary() })
    {
        const auto& v = *vocabulary;
        SCOPED_TRACE (v.title);
        const bool isBass = &v == &bassVocabulary();

        std::set<std::string> ids;
        for (const auto& box : v.boxes)
        {
            SCOPED_TRACE (box.id);
            EXPECT_TRUE (ids.insert (box.id).second) << "repeated id";

            // count "x" inches "-" words
            const auto x = box.id.find ('x');
            const auto dash = box.id.find ('-');
            ASSERT_NE (x, std::string::npos);
            ASSERT_NE (dash, std::string::npos);
            EXPECT_EQ (std::stoi (box.id.substr (0, x)), static_cast<int> (box.drivers.size()));
            EXPECT_EQ (std::stoi (box.id.substr (x + 1, dash - x - 1)), nominalInches (box.driverRadius));

            EXPECT_TRUE (holds (v.mics, box.defaultMic));
            EXPECT_TRUE (box.defaultSpeaker.empty() || holds (v.speakers, box.defaultSpeaker));
            EXPECT_GT (box.width, 0.0f);
            EXPECT_GT (box.height, 0.0f);
            for (const auto& driver : box.drivers)
            {
                EXPECT_LE (std::abs (driver.x) + box.driverRadius, box.width / 2 + 1e-6f);
                EXPECT_LE (std::abs (driver.y) + box.driverRadius, box.height / 2 + 1e-6f);
            }

            if (isBass)
            {
                const auto word = box.id.substr (dash + 1, box.id.find ('-', dash + 1) - dash - 1);
                ASSERT_GE (box.family, 0);
                ASSERT_LT (box.family, 5);
                EXPECT_EQ (word, bassFamilies[box.family]);
                EXPECT_TRUE (box.defaultSpeaker.empty());
            }
        }

        for (const auto* list : { &v.closedBoxes, &v.openBoxes, &v.halfBoxes })
            for (const auto& id : *list)
                EXPECT_GE (v.boxIndex (id), 0) << id;

        // Every box sits in exactly one group, and the groups keep the box order within them.
        std::multiset<std::string> grouped;
        for (const auto& group : v.groups)
        {
            for (std::size_t i = 0; i < group.size(); ++i)
            {
                grouped.insert (group[i]);
                if (isBass && i > 0)
                {
                    EXPECT_LT (v.boxIndex (group[i - 1]), v.boxIndex (group[i]));
                }
            }
        }
        EXPECT_EQ (grouped, std::multiset<std::string> (ids.begin(), ids.end()));

        EXPECT_EQ (v.micLabels.size(), v.mics.size());
        EXPECT_EQ (v.speakerLabels.size(), v.speakers.size());
        EXPECT_EQ (v.roomLabels.size(), v.rooms.size());
    }
    EXPECT_EQ (bassVocabulary().groups.size(), 5u);
}

TEST (CabinetVocabulary, theGuitarHelpHoldsItsCombSectionAfterItsNotes)
{
    const auto& help = guitarVocabulary().help;
    ASSERT_FALSE (help.empty());
    EXPECT_EQ (help.front(), '#');
    const auto section = help.find ("\n[comb]\n");
    ASSERT_NE (section, std::string::npos);
    EXPECT_EQ (help.find ("\n[", section + 1), std::string::npos) << "one section only";
    EXPECT_NE (help.find ("that EQ can't quite copy.\n\nKestrune Guitar Cab Builder follows that split."), std::string::npos);
    EXPECT_TRUE (bassVocabulary().help.empty());
}
