#pragma once
// A count's steps as coroutines: a step runs until it has to wait (for a page, for work on a
// helper thread, or to let the event loop through) and goes on from the event loop, so that a
// count is written as the loop over its sites it is, yet never spins an event loop of its own.
#include "network/pagesource.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tv {

template <class T = void> class CountStep;

namespace detail {

struct StepPromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr failure;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwait {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept
        {
            const std::coroutine_handle<> next = done.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwait final_suspend() noexcept { return {}; }
    void unhandled_exception() { failure = std::current_exception(); }
};

template <class T> struct StepPromise : StepPromiseBase {
    std::optional<T> value;
    CountStep<T> get_return_object();
    void return_value(T result) { value = std::move(result); }
};

template <> struct StepPromise<void> : StepPromiseBase {
    CountStep<void> get_return_object();
    void return_void() {}
};

} // namespace detail

// A step of a count that gives a T. It begins when awaited by another step (or start()ed, the
// outermost one), and its frame goes with this object, wherever it was waiting.
template <class T> class [[nodiscard]] CountStep {
public:
    using promise_type = detail::StepPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit CountStep(Handle handle) : m_handle(handle) {}
    CountStep(CountStep&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    CountStep& operator=(CountStep&& other) noexcept
    {
        if (this != &other) {
            if (m_handle)
                m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~CountStep()
    {
        if (m_handle)
            m_handle.destroy();
    }

    // Awaited by another step: runs this one, and the awaiting step goes on when it ends.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept
    {
        m_handle.promise().continuation = caller;
        return m_handle;
    }
    T await_resume()
    {
        if (m_handle.promise().failure)
            std::rethrow_exception(m_handle.promise().failure);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_handle.promise().value);
    }

    // The outermost step: runs it until it first waits (or ends).
    void start() { m_handle.resume(); }
    bool done() const { return m_handle && m_handle.done(); }
    // What escaped the step, once it is done; null when nothing did.
    std::exception_ptr failure() const { return m_handle.promise().failure; }

private:
    Handle m_handle;
};

namespace detail {
template <class T> CountStep<T> StepPromise<T>::get_return_object()
{
    return CountStep<T>(CountStep<T>::Handle::from_promise(*this));
}
inline CountStep<void> StepPromise<void>::get_return_object()
{
    return CountStep<void>(CountStep<void>::Handle::from_promise(*this));
}
} // namespace detail

// Where a count's steps go on from: the object on whose thread's event loop they resume, and a
// token that dies when the count is abandoned, so that nothing resumes a step that is gone.
struct StepHome {
    QObject* context = nullptr;
    std::weak_ptr<void> alive;

    // Resumes `step` from the event loop, unless the count is gone by then.
    void resumeLater(std::coroutine_handle<> step) const
    {
        QMetaObject::invokeMethod(
            context,
            [step, alive = alive] {
                if (alive.lock())
                    step.resume();
            },
            Qt::QueuedConnection);
    }
};

// Waits for the page named by a site row: requestPage's answer.
class PageArrival {
public:
    PageArrival(const StepHome& home, PageSource& pages, QString address)
        : m_home(home), m_pages(pages), m_address(std::move(address))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> step)
    {
        auto slot = std::make_shared<std::optional<FetchedPage>>();
        m_slot = slot;
        // The answer comes from the source's own call; the step goes on from the count's.
        m_pages.requestPage(m_address, [home = m_home, slot, step](FetchedPage page) {
            if (!home.alive.lock() || *slot)
                return;
            *slot = std::move(page);
            home.resumeLater(step);
        });
    }
    FetchedPage await_resume() { return std::move(**m_slot); }

private:
    StepHome m_home;
    PageSource& m_pages;
    QString m_address;
    std::shared_ptr<std::optional<FetchedPage>> m_slot;
};

// Lets the event loop through (the window repaints, a stop click is seen) when the count has
// kept it waiting for a while; otherwise goes straight on.
class Breather {
public:
    Breather(const StepHome& home, QElapsedTimer& lastBreath) : m_home(home), m_last(lastBreath) {}
    bool await_ready() const noexcept
    {
        constexpr qint64 kIntervalMs = 15;
        return m_last.isValid() && m_last.elapsed() < kIntervalMs;
    }
    void await_suspend(std::coroutine_handle<> step) { m_home.resumeLater(step); }
    void await_resume() { m_last.start(); }

private:
    StepHome m_home;
    QElapsedTimer& m_last;
};

// Work on a helper thread that owns its data (`value`, changed by `work`), the step going on
// once it is done with the value; a failure of the work is thrown there. A step abandoned
// meanwhile leaves the work to finish on its own.
template <class T, class Work> class AsideWork {
public:
    AsideWork(T value, Work work) : m_value(std::make_shared<T>(std::move(value))), m_work(work) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> step)
    {
        auto promise = std::make_shared<QPromise<void>>();
        m_watcher = std::make_unique<QFutureWatcher<void>>();
        QObject::connect(m_watcher.get(), &QFutureWatcher<void>::finished, m_watcher.get(),
                         [step] { step.resume(); });
        m_watcher->setFuture(promise->future());
        promise->start();
        QThreadPool::globalInstance()->start([promise, value = m_value, work = m_work] {
            try {
                work(*value);
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    }
    T await_resume()
    {
        QFuture<void> future = m_watcher->future();
        m_watcher.reset();
        future.waitForFinished(); // finished already; throws the work's failure
        return std::move(*m_value);
    }

private:
    std::shared_ptr<T> m_value;
    Work m_work;
    std::unique_ptr<QFutureWatcher<void>> m_watcher;
};

} // namespace tv
