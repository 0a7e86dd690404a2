#include "popup/PopupRules.h"

namespace PopupRules {

bool isDownloadAddress(const QString& locationUrl)
{
    return locationUrl.toLower().contains(u"razaver/download.aspx");
}

}
