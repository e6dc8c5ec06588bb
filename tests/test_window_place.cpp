// Where the main window opens: the place kept in the settings, read back whatever the file holds, and fitted
// to the screen there is now.
#include "settings/WindowPlace.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

namespace {

wxFileConfig ConfigOf(const char* text)
{
    wxStringInputStream in(text);
    return wxFileConfig(in);
}

} // namespace

TEST(WindowPlace, WhatIsWrittenIsReadBack)
{
    wxFileConfig config = ConfigOf("");
    WindowPlace place;
    EXPECT_FALSE(WindowPlace::Read(config, &place));
    const WindowPlace written{wxRect(-1200, 40, 900, 700), true};
    written.Write(config);
    ASSERT_TRUE(WindowPlace::Read(config, &place));
    EXPECT_EQ(place, written);
}

TEST(WindowPlace, NothingThatIsNoWindowSizeIsRead)
{
    const char* const files[] = {
        "[Window]\nx=10\ny=10\nw=151\nh=67\n",          // the size a maximised first start once left behind
        "[Window]\nx=10\ny=10\nw=800\n",                 // a value missing
        "[Window]\nx=10\ny=10\nw=800\nh=wide\n",          // not a number
        "[Window]\nx=10\ny=99999999\nw=800\nh=600\n",     // no coordinate of any screen
        "[Window]\nx=10\ny=10\nw=-800\nh=600\n",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        wxFileConfig config = ConfigOf(text);
        WindowPlace place;
        EXPECT_FALSE(WindowPlace::Read(config, &place));
    }
    // Files written by earlier versions carry fields of their own, which do no harm.
    wxFileConfig config = ConfigOf("[Window]\nx=5\ny=6\nw=800\nh=600\nMaximized=0\nIconized=0\ndecor_l=1\n");
    WindowPlace place;
    ASSERT_TRUE(WindowPlace::Read(config, &place));
    EXPECT_EQ(place, (WindowPlace{wxRect(5, 6, 800, 600), false}));
}

TEST(WindowPlace, FittedToTheScreenThereIsNow)
{
    const wxRect area(0, 30, 1280, 994);   // a screen with a panel at the top
    struct Case
    {
        wxRect saved, expected;
    };
    const Case cases[] = {
        {{100, 80, 700, 500}, {100, 80, 700, 500}},       // fits: as it was
        {{0, 0, 2000, 1500}, {0, 30, 1280, 994}},        // larger than the screen, and its title under the panel
        {{3000, 200, 700, 500}, {0, 30, 700, 500}},      // on a screen that is gone
        {{1000, 600, 700, 500}, {580, 524, 700, 500}},   // partly off the screen: moved onto it
        {{100, 80, 410, 310}, {100, 80, 410, 310}},      // small, but a window still
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.x);
        EXPECT_EQ(WindowPlace({c.saved, true}).FittedTo(area), (WindowPlace{c.expected, true}));
    }
    // A screen smaller than the smallest window takes the window whole.
    EXPECT_EQ(WindowPlace({wxRect(0, 0, 800, 600), false}).FittedTo(wxRect(0, 0, 320, 240)).normal,
              wxRect(0, 0, 320, 240));
}

TEST(WindowPlace, AFirstStartIsMaximisedAndRestoresToThreeQuartersInTheMiddle)
{
    const WindowPlace first = WindowPlace::FirstStart(wxRect(0, 0, 1280, 1024));
    EXPECT_TRUE(first.maximized);
    EXPECT_EQ(first.normal, wxRect(160, 128, 960, 768));
    EXPECT_EQ(WindowPlace::FirstStart(wxRect(0, 0, 480, 320)).normal, wxRect(40, 10, 400, 300));
}
