#include "settings/SetupRules.h"

#include <gtest/gtest.h>

namespace {

const QString P = SetupRules::Placeholder;

TEST(SetupRules, AddressToSaveAddsHttpOnlyWithoutSchemeMark)
{
    struct Case { QString typed, saved; };
    const Case cases[] = {
        {"127.0.0.1/oa", "http://127.0.0.1/oa"},
        {"oa.example.com:8080/Admin/Login.aspx", "http://oa.example.com:8080/Admin/Login.aspx"},
        {"", "http://"},
        {"http:/oa", "http://http:/oa"},             // one slash is no scheme mark
        {"https://oa", "https://oa"},
        {"HTTP://OA", "HTTP://OA"},
        {"ftp://oa/x", "ftp://oa/x"},
        {"oa/?next=http://x", "oa/?next=http://x"},  // "://" anywhere counts
        {"  http://oa  ", "  http://oa  "},          // kept exactly as typed
        {P, "http://" + P},                          // saving without activation
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetupRules::addressToSave(c.typed), c.saved) << c.typed.toStdString();
}

TEST(SetupRules, PlaceholderGivesWayToHttpExactlyAndEverywhere)
{
    struct Case { QString before, after; };
    const Case cases[] = {
        {P, "http://"},
        {"x" + P + "y" + P, "xhttp://yhttp://"},
        {P.toUpper(), P.toUpper()},                                  // case-sensitive
        {"about:请先设置服务器地址", "about:请先设置服务器地址"},     // without "!" it is no placeholder
        {"http://oa/", "http://oa/"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetupRules::replacePlaceholder(c.before), c.after) << c.before.toStdString();
}

}
