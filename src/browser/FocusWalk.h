#pragma once

#include <QString>
#include <QVariant>

// The walk that gives the keyboard focus back to the element that was active in
// the innermost frame of a page: from the top document it follows the active
// element into the frame named by its id, at most nine steps (11 documents).
namespace FocusWalk {

enum class Variant {
    MainWindow, // a walk that stops on an empty id focuses nothing
    PopUp,      // a walk that stops focuses the active element where it stopped, id or not
};

// Script for the page's top-level window; its value is an object
// {id: last id read, focused: level whose active element got the focus, -1 for none}.
QString script(Variant variant);

struct Result {
    QString lastId;
    int focusedLevel = -1; // 0 = top document; -1 = nothing focused or the walk did not run
};

Result result(const QVariant& scriptValue);

}
