#pragma once

#include <QString>

// The local page shown in place of a page that failed to load.
namespace ErrorPage {

// "ABOUT:页面访问错误：" and two links: the failed address (to itself) and "重登录"
// (to the configured address). Both addresses are escaped for HTML, so an
// address cannot add markup or script to the page; the links still lead to them.
QString address(const QString& failedAddress, const QString& configuredAddress);

// Text made safe for HTML text and for attribute values in either kind of quotes.
QString escape(const QString& text);

}
