#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The small scripts put into every document (all frames, before the page's own
// scripts) that tell the host what the engine does not report itself: the
// element count when a window is opened, window.open's features, a
// window.close that the engine refused, the top document's window.print,
// move and size requests, and uncaught script errors.
//
// Page content is untrusted, so the page must not be able to forge a report.
// Two parts work together:
//  - hooks, in the page's own script world: they have to wrap the page's
//    window.open, window.close, moveTo... and see its error events. They hand
//    what they see to the reporter over a private channel: an element that is
//    taken out of the document before any script of the page runs, so only
//    the two parts hold it.
//  - the reporter, in a script world of its own that the page cannot reach:
//    it checks and completes what the hooks say (top document or not, element
//    count, whether the window really stayed open) and sends the reports to the
//    host over the web channel of that world. The engine takes web channel
//    messages from the top-level document only; frames of the page's own
//    origin hand their reports to the top document's reporter, frames of
//    another origin cannot reach it.
namespace PageScript {

// Name under which the host's receiver is registered on the web channel, and
// the name of its one method.
inline constexpr char ReceiverName[] = "qarn";
inline constexpr char ReceiverMethod[] = "report";

// The hooks, for the page's main world. With `markErrorsHandled` the page's
// error event is marked handled (as an onerror handler returning true does).
QString hookSource(bool markErrorsHandled);

// The reporter, for a script world of its own that holds the web channel.
QString reporterSource();

struct Report {
    enum Kind {
        Loaded,        // a top-level document parsed or loaded: elementCount
        Opening,       // window.open, a link or a form with a target: elementCount, features
        WindowRequest, // moveTo, moveBy, resizeTo, resizeBy of the top window: moves, sizes
        CloseRefused,  // window.close of the top window that the engine ignored
        PrintAsked,    // window.print of the top document
        ScriptError,   // uncaught error: message, source, line, handled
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

// The report the reporter sent, or nothing for anything else.
std::optional<Report> decode(const QJsonObject& report);

}
