#pragma once

#include <QString>

#include <optional>

// The small script put into every document (all frames, before the page's own
// scripts) that tells the host what the engine does not report itself: the
// element count when a window is opened, window.open's features, a
// window.close that the engine refused, and uncaught script errors. It reports
// through console messages that carry a marker; decode() reads them back.
namespace PageScript {

// Script source. With `markErrorsHandled` the page's error event is marked
// handled (as an onerror handler returning true does).
QString source(bool markErrorsHandled);

struct Report {
    enum Kind {
        Loaded,       // a top-level document parsed or loaded: elementCount
        Opening,      // window.open, a link or a form with a target: elementCount, features
        WindowRequest, // moveTo, moveBy, resizeTo, resizeBy of the top window: moves, sizes
        CloseRefused,  // window.close of the top window that the engine ignored
        ScriptError,  // uncaught error: message, source, line, handled
    };
    Kind kind = Loaded;
    int elementCount = -1;           // of the top document; -1 when it is out of reach
    std::optional<QString> features; // window.open's third argument, when given
    QString message;
    QString source;
    int line = 0;
    bool handled = false;
    bool moves = false;
    bool sizes = false;
};

// The report a console message carries, or nothing for the page's own messages.
std::optional<Report> decode(const QString& consoleMessage);

}
