#pragma once

#include <QObject>

#include <array>
#include <memory>

class QSocketNotifier;

// Watches the keys of the capture hot key (Shift, left and right Super) through
// XInput 2 raw key events on the root window of a connection of its own. Raw
// events report every key going down or up without grabbing it from the program
// that has the keyboard, and they come only when a key moves: an idle desktop
// costs nothing. One per run (instance()); null where the X server has no
// XInput 2.2 or the program does not run on X11.
class RawKeyWatcher : public QObject
{
    Q_OBJECT
public:
    static RawKeyWatcher* instance();
    ~RawKeyWatcher() override;

    // Whether the key of a virtual key code (0x10, 0x5B, 0x5C) is held now.
    bool held(int vk) const;
    // Whether it went down since the previous call for it; clears the mark. A tap
    // that went down and up again between two calls still reads true once.
    bool takeWentDown(int vk);

signals:
    // One of the watched keys went down or up; once for each such move.
    void changed();

private:
    RawKeyWatcher() = default;
    bool open();
    void readKeyboardMapping();
    void readEvents();
    void keyMoved(unsigned keycode, bool down);

    void* m_display = nullptr;
    int m_opcode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Keycodes currently down, as the raw events tell.
    std::array<bool, 256> m_down{};
    // Keycode -> virtual key code (0 for keys not watched).
    std::array<int, 256> m_vkOf{};
    // By virtual key code: went down since the last takeWentDown().
    std::array<bool, 256> m_wentDown{};
};
