#pragma once

#include <QString>

#include <functional>

// Message boxes go through this seam so that widget-free code can ask them and
// tests can answer them. The UI library installs the real (modal) box at start.
namespace MsgBox {

enum class Buttons { Ok, YesNo };
enum class Icon { None, Information, Question, Critical };
enum Result { Ok = 1, Yes = 6, No = 7 };

struct Request {
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString caption;
};

using Handler = std::function<Result(const Request&)>;

// Shows the box and returns the button pressed. Without a handler nothing is
// shown and the first button counts as pressed.
Result show(const Request& request);

// Replaces the handler; returns the previous one.
Handler setHandler(Handler handler);

// The application title that boxes without a caption of their own carry.
inline const QString AppTitle = QStringLiteral("QARN平台");

}
