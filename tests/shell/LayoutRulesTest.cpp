#include "shell/LayoutRules.h"

#include <gtest/gtest.h>

namespace {

using LayoutRules::Browser;

TEST(LayoutRules, VisibleBrowserWithDocumentGivesTheAddressTheSecondWins)
{
    const Browser one{true, true, "  http://a/x  "};
    const Browser two{true, true, "http://b/y"};
    EXPECT_EQ(LayoutRules::currentAddress(one, {}), "HTTP://A/X");
    EXPECT_EQ(LayoutRules::currentAddress(one, two), "HTTP://B/Y");
    EXPECT_EQ(LayoutRules::currentAddress({false, true, "http://a"}, {true, false, "http://b"}), "");
}

TEST(LayoutRules, SwitchDecision)
{
    struct Case {
        const char* name;
        QString cur;
        bool menuVisible;
        QString configured;
        bool expected;
    };
    const QString cfg = "http://oa.example.test";
    const Case cases[] = {
        {"login page, even at the configured address", "HTTP://OA.EXAMPLE.TEST/ADMIN/LOGIN.ASPX", true, "http://oa.example.test/Admin/Login.aspx", true},
        {"configured address", "HTTP://OA.EXAMPLE.TEST", true, cfg, false},
        {"configured address in another case", "HTTP://OA.EXAMPLE.TEST", true, "HTTP://oa.Example.test", false},
        {"configured address with one trailing slash", "HTTP://OA.EXAMPLE.TEST/", true, cfg, false},
        {"two trailing slashes is another page", "HTTP://OA.EXAMPLE.TEST//", true, cfg, true},
        {"placeholder", "ABOUT:请先设置服务器地址!", true, "about:请先设置服务器地址!", false},
        {"placeholder while another address is configured", "ABOUT:请先设置服务器地址!", true, cfg, false},
        {"error page", "ABOUT:页面访问错误：<A HREF ='X'>X</A>", true, cfg, false},
        {"other page of the system", "HTTP://OA.EXAMPLE.TEST/MAIN.ASPX", true, cfg, true},
        {"already switched", "HTTP://OA.EXAMPLE.TEST/ADMIN/LOGIN.ASPX", false, cfg, false},
        {"no address", "", true, cfg, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutRules::shouldSwitch(c.cur, c.menuVisible, c.configured), c.expected) << c.name;
}

}
