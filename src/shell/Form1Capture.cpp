// The capture hot key and menu item.
#include "shell/Form1.h"

#include "capture/HotKey.h"
#include "capture/Screenshot.h"
#include "platform/KeyState.h"

Screenshot* Form1::capture() const
{
    return m_capture && !m_capture->isUnloaded() ? m_capture.data() : nullptr;
}

void Form1::trySnap_Click()
{
    Screenshot::showModeless(m_capture);
}

void Form1::pollHotKey()
{
    // All three are queried on every tick, so each one's "pressed since" bit
    // stays current. Holding the keys asks again on every tick; an open
    // capture then only comes forward.
    const std::int16_t shift = KeyState::GetAsyncKeyState(HotKey::VkShift);
    const std::int16_t leftWin = KeyState::GetAsyncKeyState(HotKey::VkLeftWin);
    const std::int16_t rightWin = KeyState::GetAsyncKeyState(HotKey::VkRightWin);
    if (HotKey::fires(shift, leftWin, rightWin))
        trySnap_Click();
}
