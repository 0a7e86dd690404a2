#pragma once

#include <QString>

// Starting with the desktop session: one XDG autostart entry per program, named
// after it, in the user's autostart folder. Callers may ignore the results: a
// failure changes nothing on disk and is not reported to the user.
namespace Autostart {

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that variable is unset,
// empty or not an absolute path.
QString folder();

// folder() + "/" + name + ".desktop"
QString entryPath(const QString& name);

// Writes (or replaces) the entry that starts `program`, creating the folder when
// needed. The entry is replaced atomically: readers see the old or the new one.
bool enable(const QString& name, const QString& program);

// Removes the entry; true when none is left.
bool disable(const QString& name);

}
