#pragma once

#include <QIcon>

// The program's pictures, drawn at run time so that no binary assets are needed.
namespace AppIcons {

QIcon program(); // window icon and the tray icon right after a tray restart
QIcon trayNormal();  // Picture1: the normal tray icon
QIcon trayAlert();   // Picture2: the alternate icon a message notice blinks with

}
