// Zoom and paging asked for by the user: kept within range, refused by a Before handler, and
// announced by After only when the value changed.

#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using qm::surface::Surface;

// One row of a zoom or page request. The value the view must hold afterwards is stated apart from
// whether it moved, since a clamped request still counts as a change.
struct Change {
    const char *name;
    bool zoom; // else paging
    int asked;
    bool refuse;
    int expected;
    bool changed;
};

class UserViewChange : public ::testing::TestWithParam<Change> {};

TEST_P(UserViewChange, FollowsTheHandlers) {
    const Change &change = GetParam();
    Surface surface;
    surface.setZoomMin(25);
    surface.setZoomMax(400);
    surface.setZoom(100);
    // Two breaks make a three-page document, which is why asking for page 9 has to end on page 3.
    surface.StartDocument();
    surface.BreakPage();
    surface.BreakPage();
    surface.EndDocument();
    int before = 0;
    int after = 0;
    // Both Before hooks share this lambda. It writes the flag on every call, so rows that permit
    // the change hand back an explicit false.
    const auto refuse = [&](bool &cancel) {
        ++before;
        cancel = change.refuse;
    };
    surface.setBeforeUserZoomHandler(refuse);
    surface.setBeforeUserPageHandler(refuse);
    surface.setAfterUserZoomHandler([&] { ++after; });
    surface.setAfterUserPageHandler([&] { ++after; });

    const bool changed = change.zoom ? surface.userZoom(change.asked) : surface.userPage(change.asked);

    EXPECT_EQ(changed, change.changed);
    // A refused row must still read its starting value here: zoom 100, or page 1.
    EXPECT_EQ(change.zoom ? surface.Zoom() : surface.PreviewPage(), change.expected);
    // Asking for zoom 100 while at 100 is not refused, yet it must return false and leave this
    // count at zero.
    EXPECT_EQ(after, change.changed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, UserViewChange,
                         ::testing::Values(Change{"zoom_in", true, 150, false, 150, true},
                                           Change{"zoom_past_the_maximum", true, 1000, false, 400, true},
                                           Change{"zoom_below_the_minimum", true, 5, false, 25, true},
                                           Change{"zoom_refused", true, 150, true, 100, false},
                                           Change{"zoom_unchanged", true, 100, false, 100, false},
                                           Change{"page_three", false, 3, false, 3, true},
                                           Change{"page_past_the_end", false, 9, false, 3, true},
                                           Change{"page_refused", false, 2, true, 1, false}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
