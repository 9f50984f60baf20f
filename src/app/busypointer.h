#pragma once
// The window's mouse pointer, which doubles as the program's busy mark: the hourglass while a
// command works, whatever the mouse does; otherwise the hand over the command buttons (the
// program's own cursor when it has one) and the arrow over the rest of the window.
#include "platform/pointer.h"

#include <QCursor>
#include <optional>

class QString;
class QWidget;

namespace tv {

class BusyPointer : public Pointer {
public:
    // Sets the pointer of `window`, which must outlive it.
    explicit BusyPointer(QWidget& window) : m_window(window) {}

    int pointerMode() const override { return m_mode; }
    void setPointerMode(int mode) override;

    // The hand cursor from the .cur file at `path`, with its hot spot. Throws Failure when the
    // file cannot be read or is no cursor; the pointer keeps the system's hand then.
    void loadHandCursor(const QString& path);
    bool hasCustomCursor() const { return m_handCursor.has_value(); }

    // The mouse over a command button or check box: the hand, unless busy.
    void handRule();
    // The mouse over the bare window, a list or a frame: the arrow, unless busy.
    void arrowRule();

private:
    QWidget& m_window;
    int m_mode = PointerDefault;
    std::optional<QCursor> m_handCursor;
};

// Shows the hourglass until it goes, then the pointer it replaced: for the window's own work
// that takes a moment (sorting, writing a file).
class HourglassWhile {
public:
    explicit HourglassWhile(Pointer& pointer) : m_pointer(pointer), m_before(pointer.pointerMode())
    {
        m_pointer.setPointerMode(PointerHourglass);
    }
    ~HourglassWhile() { m_pointer.setPointerMode(m_before); }
    HourglassWhile(const HourglassWhile&) = delete;
    HourglassWhile& operator=(const HourglassWhile&) = delete;

private:
    Pointer& m_pointer;
    const int m_before;
};

} // namespace tv
