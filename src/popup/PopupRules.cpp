#include "popup/PopupRules.h"

namespace PopupRules {

bool isDownloadAddress(const QString& locationUrl)
{
    return locationUrl.toLower().contains(u"razaver/download.aspx");
}

BrowserSize browserSize(int outerWidthTwips, int outerHeightTwips)
{
    BrowserSize size;
    if (outerWidthTwips - BrowserMarginWidthTwips >= 0)
        size.widthTwips = outerWidthTwips - BrowserMarginWidthTwips;
    if (outerHeightTwips - BrowserMarginHeightTwips >= 0)
        size.heightTwips = outerHeightTwips - BrowserMarginHeightTwips;
    return size;
}

}
