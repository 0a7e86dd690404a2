// The capture hot key and menu item.
#include "shell/Form1.h"

class Screenshot : public QWidget {};

Screenshot* Form1::capture() const { return m_capture; }
void Form1::trySnap_Click() {}
void Form1::pollHotKey() {}
