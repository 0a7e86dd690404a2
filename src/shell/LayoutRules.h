#pragma once

#include <QString>

// The one-shot switch from the start-up layout to the full-screen working layout.
namespace LayoutRules {

struct Browser {
    bool visible = false;
    bool hasDocument = false;
    QString location;
};

// The address the switch looks at: the visible browser's, upper-cased and
// trimmed; the second browser wins when both qualify; "" when neither does.
QString currentAddress(const Browser& first, const Browser& second);

// Whether a completed navigation to `cur` switches the layout, given whether the
// "选项" menu is still shown and the configured address.
bool shouldSwitch(const QString& cur, bool optionMenuVisible, const QString& configuredUrl);

}
