#pragma once
// Keeping the window alive during a count. The engines work word by word on the window's
// thread; every so many items they refresh the progress display and yield, and the word
// table's thread is waited for while the window's thread keeps yielding. (Between pages and
// rows a count lets events through by suspending instead: countstep.h.)
#include "platform/yield.h"

#include <chrono>

namespace tv {

// Says when a long loop should refresh the progress display and yield: on its first item and
// then once every `stride` items. yieldToWindow() itself lets events through about every 15 ms, so
// a per-item check would only cost time.
class Pacer {
public:
    explicit Pacer(int stride = 256) : m_stride(stride) {}
    bool due()
    {
        if (--m_left > 0)
            return false;
        m_left = m_stride;
        return true;
    }

private:
    int m_stride;
    int m_left = 1;
};

// Yields until `done()` is true, waiting `wait()` between checks.
template <class Done, class Wait> void yieldUntil(Done&& done, Wait&& wait)
{
    while (!done()) {
        wait();
        yieldToWindow();
    }
}

} // namespace tv
