#pragma once

#include "Exceptions.h"
#include "UiExport.h"
#include "text/FormatSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class QApplication;
class QKeyEvent;

namespace talix::ui {

class Form;

// The module's application object: owns its windows, holds the exception hook and runs
// every event handler inside its exception handling. Uses the host's QApplication when
// there is one and creates one otherwise. In a host that runs a Qt application without
// widgets (QCoreApplication, QGuiApplication) it works all the same, but refuses windows.
// One thread only.
class TALIXUI_EXPORT Application : public QObject {
    Q_OBJECT
public:
    using ExceptionHook = std::function<void(QObject* sender, const std::exception& e)>;

    // The one instance; created on first use (with a QApplication when none exists).
    static Application& instance();
    static bool exists();
    // Frees the owned windows (OnDestroy runs), the QApplication if this object created it,
    // and the instance itself. Call before the library that holds this code is unloaded.
    static void shutdown();

    bool ownsQtApplication() const { return m_ownsQtApplication; }
    // Whether the process's Qt application can hold windows (it is a QApplication).
    static bool canCreateWindows();
    // Throws FormError saying why when windows cannot be created.
    static void requireWindows();

    // --- exception handling ---
    void setExceptionHook(ExceptionHook hook);
    const ExceptionHook& exceptionHook() const { return m_hook; }
    // Hands e to the hook, or to the default display while no hook is installed. EAbort is
    // ignored. An exception escaping the hook goes to the default display. Never throws.
    void handleException(QObject* sender, const std::exception& e) noexcept;
    // The default display: a message box with the exception's text.
    void showException(const std::exception& e) noexcept;

    // --- format settings ---
    // The format settings of the library this layer serves (null, the default: the
    // process's). While set, that library's code runs with them: every handler, every event
    // of its windows and controls, every cell text of its grids. Not owned.
    static void setFormatSettings(text::FormatSettings* settings);
    static text::FormatSettings* formatSettings();

    // Runs handler inside the exception handling. Returns false when it ended by an
    // exception (EAbort included), which has then been handled.
    template<class F>
    bool invoke(QObject* sender, F&& handler) noexcept
    {
        const text::FormatScope formats(formatSettings());
        try {
            std::forward<F>(handler)();
            return true;
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            handleException(sender, e);
        } catch (...) {
            handleUnknownException(sender);
        }
        return false;
    }

    // Processes the pending events once, the deferred releases of windows included.
    void processMessages();

    // --- windows ---
    // Creates a window owned by the application: its resources are loaded and OnCreate has
    // run when it returns. A resource or load failure throws and leaves nothing behind.
    template<class T, class... A>
    T* createForm(A&&... args)
    {
        auto form = std::make_unique<T>(std::forward<A>(args)...);
        form->create();
        T* raw = form.release();
        adoptForm(raw);
        return raw;
    }
    // Takes ownership of a window (freed at shutdown, in the order of adoption).
    void adoptForm(Form* form);
    QList<Form*> forms() const;
    // Deletes the window when the event queue is next processed (after the current handler).
    void releaseForm(Form* form);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void customEvent(QEvent* event) override;

private:
    friend class Form;
    Application();
    ~Application() override;
    void handleUnknownException(QObject* sender) noexcept;
    void forgetForm(Form* form);
    bool filterKeyPress(QObject* receiver, QKeyEvent* event);

    ExceptionHook m_hook;
    bool m_ownsQtApplication = false;
    QList<QPointer<Form>> m_forms;
    // The key press on its way up from the control that got it first. Its address alone
    // cannot tell it from a new press that the allocator put at the same place.
    struct KeyPressSeen {
        const QEvent* event = nullptr;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint64 timestamp = 0;
        quint32 scanCode = 0;
        bool autoRepeat = false;
        bool same(const QKeyEvent* other) const;
    };
    KeyPressSeen m_lastKeyPress;
    QPointer<QObject> m_lastKeyReceiver;
    int m_hookDepth = 0;
};

// The busy (hourglass) cursor for as long as the object lives; nests.
class TALIXUI_EXPORT BusyCursor {
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Calls an event's handler inside the application's exception handling; for events that
// the user's input raises. Returns false when the handler ended by an exception.
template<class E, class... Args>
bool fireEvent(const E& event, QObject* sender, Args&&... args)
{
    if (!event)
        return true;
    return Application::instance().invoke(sender, [&] { event(sender, std::forward<Args>(args)...); });
}

} // namespace talix::ui
