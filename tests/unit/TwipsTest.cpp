#include "core/Twips.h"

#include <gtest/gtest.h>

namespace lumarick {

TEST(Twips, CentredPositionUsesTheWholeScreen)
{
    // 1024 x 768 at 15 twips per pixel, the main window of 5412 x 6372 twips.
    EXPECT_EQ(centredPosition(15360, 5412), 4974);
    EXPECT_EQ(centredPosition(11520, 6372), 2574);
    // Rounded ties to even before halving, then truncated toward zero.
    EXPECT_EQ(centredPosition(100.5, 0), 50);
    EXPECT_EQ(centredPosition(101.5, 0), 51);
    EXPECT_EQ(centredPosition(1001, 0), 500);
    EXPECT_EQ(centredPosition(0, 5412), -2706);
    EXPECT_EQ(centredPosition(0, 5413), -2706);
}

TEST(Twips, TwipsToPixelsRoundsDivisorsAndResults)
{
    struct Case {
        double x, y, tppX, tppY, px, py;
    } cases[] = {
        {4974, 2574, 15, 15, 332, 172},   // 331.6 and 171.6 round up
        {5412, 6372, 15, 15, 361, 425},   // 360.8 and 424.8
        {7.5, 22.5, 15, 15, 0, 2},        // 0.5 and 1.5: ties to even
        {1440, 1440, 14.6, 15.4, 96, 96}, // divisors rounded to 15 first
        {-1500, 900, 15, 15, -100, 60},
    };
    for (const Case& c : cases) {
        double x = c.x;
        double y = c.y;
        twipsToPixels(x, y, c.tppX, c.tppY);
        EXPECT_EQ(x, c.px) << c.x;
        EXPECT_EQ(y, c.py) << c.y;
    }
}

TEST(Twips, TwipsPerPixelFollowsTheLogicalDpi)
{
    EXPECT_EQ(twipsPerPixel(96), 15);
    EXPECT_EQ(twipsPerPixel(120), 12);
    EXPECT_EQ(twipsPerPixel(144), 10);
    EXPECT_EQ(twipsPerPixel(0), 15); // a screen that reports nothing
}

} // namespace lumarick
