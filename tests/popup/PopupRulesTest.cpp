#include "popup/PopupRules.h"

#include <gtest/gtest.h>

namespace {

TEST(PopupRules, DownloadAddressInAnyLetterCase)
{
    const struct { const char* location; bool download; } cases[] = {
        {"http://h/razaver/download.aspx?name=a.txt", true},
        {"http://h/RAZAVER/Download.aspx", true},
        {"HTTP://H/oa/RaZaVeR/DOWNLOAD.ASPX?id=1", true},
        {"http://h/razaver/downloads.aspx", false},
        {"http://h/razaver/list.aspx?next=download.aspx", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupRules::isDownloadAddress(c.location), c.download) << c.location;
}

TEST(PopupRules, BrowserSizeLeavesOutADimensionThatWouldBeNegative)
{
    const struct { int w, h; std::optional<int> bw, bh; } cases[] = {
        {6000, 4500, 5800, 3950},
        {10590 + 30, 6630 + 405, 10420, 6485},
        {200, 550, 0, 0},
        {199, 4500, std::nullopt, 3950},
        {6000, 549, 5800, std::nullopt},
        {0, 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const PopupRules::BrowserSize s = PopupRules::browserSize(c.w, c.h);
        EXPECT_EQ(s.widthTwips, c.bw) << c.w << "x" << c.h;
        EXPECT_EQ(s.heightTwips, c.bh) << c.w << "x" << c.h;
    }
}

}
