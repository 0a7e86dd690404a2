// Menu and tray-menu handlers.
#include "shell/Form1.h"

void Form1::mnuAutoRun_Click() {}
void Form1::tryAutoRun_Click() {}
void Form1::mnuSetup_Click() {}
void Form1::trySetup_Click() {}
void Form1::mnuAbout_Click() {}
void Form1::mnuExit_Click() {}
void Form1::mnuExit1_Click() {}
void Form1::mnuShow_Click() {}
void Form1::mnuHide_Click() {}
void Form1::tryRefresh_Click() {}
