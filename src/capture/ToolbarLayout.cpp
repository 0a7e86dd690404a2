#include "capture/ToolbarLayout.h"

#include "platform/Twips.h"

namespace ToolbarLayout {

namespace {

struct Entry {
    const char16_t* toolTip;
    int buttonLeftTwips;
    int frameLeftTwips;
};

// By index; from left to right the order is 7 6 5 4 | 0 8 2 3 1.
constexpr Entry Entries[ButtonCount] = {
    {u"撤销", 1700, 1670},
    {u"复制退出", 3270, 3240},
    {u"保存", 2440, 2410},
    {u"退出截屏", 2900, 2870},
    {u"添加箭头", 1220, 1200},
    {u"添加文字", 860, 820},
    {u"添加椎圆", 480, 450},
    {u"添加矩形", 100, 80},
    {u"重做", 2070, 2040},
};

bool valid(int index)
{
    return index >= 0 && index < ButtonCount;
}

}

QString toolTip(int index)
{
    return valid(index) ? QString::fromUtf16(Entries[index].toolTip) : QString();
}

int buttonLeftTwips(int index)
{
    return valid(index) ? Entries[index].buttonLeftTwips : 0;
}

int frameLeftTwips(int index)
{
    return valid(index) ? Entries[index].frameLeftTwips : 0;
}

QRect buttonRect(int index)
{
    const int size = Twips::toPixels(ButtonSizeTwips);
    return {Twips::toPixels(buttonLeftTwips(index)), Twips::toPixels(ButtonTopTwips), size, size};
}

QRect frameRect(int index)
{
    const int size = Twips::toPixels(FrameSizeTwips);
    return {Twips::toPixels(frameLeftTwips(index)), Twips::toPixels(FrameTopTwips), size, size};
}

int separatorX()
{
    return Twips::toPixels(SeparatorLeftTwips);
}

}
