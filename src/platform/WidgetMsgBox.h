#pragma once

// Installs the real, modal message box behind MsgBox::show.
namespace WidgetMsgBox {
void install();
}
