#include "GestureRecorder.h"
#include "MenuCatcher.h"
#include "kit/PlaceItems.h"

#include <gtest/gtest.h>

using kestrune::testing::menuLines;

TEST (PlaceItems, tickThePlaceAndWriteItAsOneGestureEvenWhenUnchanged)
{
    kestrune::testing::ParameterHost host;
    auto& place = host.addSwitch ("delay_place", false);
    juce::PopupMenu menu;
    kestruneamp::addPlaceItems (menu, place);
    EXPECT_EQ (menuLines (menu), (std::vector<std::string> { "[PLACE]", "PRE, before the cabinet #9001 ticked",
                                                             "POST, after the cabinet #9002" }));

    kestrune::testing::GestureRecorder recorder (host);
    EXPECT_TRUE (kestruneamp::applyPlaceResult (place, kestruneamp::placePostItemId));
    EXPECT_TRUE (kestruneamp::applyPlaceResult (place, kestruneamp::placePostItemId));
    EXPECT_FALSE (kestruneamp::applyPlaceResult (place, 1));
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin delay_place", "delay_place=1.00", "end delay_place",
                                                            "begin delay_place", "delay_place=1.00", "end delay_place" }));
    juce::PopupMenu after;
    kestruneamp::addPlaceItems (after, place);
    EXPECT_EQ (menuLines (after)[2], "POST, after the cabinet #9002 ticked");
}
