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

}
