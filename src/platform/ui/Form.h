#pragma once

#include "Component.h"
#include "Exceptions.h"
#include "ModalResult.h"
#include "UiExport.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>

class QEventLoop;
class QKeyEvent;

namespace talix::ui {

class PopupMenu;

// A window of the module. Its class has a JSON form resource (":/forms/<ClassName>.json")
// that describes its properties, controls, non-visual components and event bindings; a
// descendant's resource names its ancestor and holds only its differences.
//
// Declaring a window class:
//
//   class TF_Example : public TF_Single_Form5 {
//       Q_OBJECT
//   public:
//       using TF_Single_Form5::TF_Single_Form5;
//       Q_INVOKABLE void FormShow(QObject* sender);        // replaces the base binding
//       Q_INVOKABLE void B_OkClick(QObject* sender);
//   };
//   void TF_Example::FormShow(QObject* sender) { TF_Single_Form5::FormShow(sender); ... }
//
// and creating it through the application: Application::instance().createForm<TF_Example>().
// Handlers are found by name on the most-derived class; a descendant's handler of the same
// name takes the binding of the ancestor's and calls it itself.
class TALIXUI_EXPORT Form : public QWidget, public Component {
    Q_OBJECT
public:
    enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
    enum BorderIcon { SystemMenu = 0x1, Minimize = 0x2, Maximize = 0x4, Help = 0x8 };
    enum class Position { Designed, ScreenCenter, DesktopCenter, MainFormCenter, OwnerFormCenter, Default };

    explicit Form(QWidget* parent = nullptr);
    ~Form() override; // does not raise OnDestroy: free() and release() do

    NotifyEvent OnCreate;
    NotifyEvent OnShow;
    NotifyEvent OnHide;
    NotifyEvent OnClose;
    NotifyEvent OnDestroy;
    NotifyEvent OnActivate;
    NotifyEvent OnDeactivate;
    CloseQueryEvent OnCloseQuery;
    KeyDownEvent OnKeyDown;   // before the focused control's, when keyPreview is on
    KeyPressEvent OnKeyPress; // before the focused control's, when keyPreview is on

    // --- creation ---
    // Loads the resources of the class chain (the nearest class with a resource and its
    // ancestors), then runs OnCreate inside the exception handling. Throws ResourceError
    // (or the error of a query that fails to open) when loading fails.
    void create();
    // Loads one resource and its ancestors without running OnCreate.
    void loadResource(const QString& resourceName);
    bool isCreated() const { return m_created; }
    // True while the resources are being applied: controls raise no change events then.
    bool isLoading() const { return m_loading; }
    // The name of the resource the window was created from ("TF_Single_Form5").
    QString resourceName() const { return m_resourceName; }

    // --- components (names compared ignoring case) ---
    QObject* findComponent(const QString& name) const;
    template<class T>
    T* findComponent(const QString& name) const
    {
        return dynamic_cast<T*>(findComponent(name));
    }
    // The component, or FormError naming the form and the component.
    template<class T = QObject>
    T& component(const QString& name) const
    {
        QObject* object = findComponent(name);
        if (!object)
            throwNoComponent(name);
        T* typed = dynamic_cast<T*>(object);
        if (!typed)
            throwWrongKind(name, object);
        return *typed;
    }
    // Adds a component (named by its objectName) to the form; it is owned by the form
    // through Qt's parent tree. Throws FormError for an empty or duplicate name.
    void addComponent(QObject* component);
    void removeComponent(QObject* component);
    QList<QObject*> components() const; // in creation order

    // Fills a member with the component of that name once the resources are loaded (before
    // OnCreate), as the system fills a form's published fields. Call from the constructor.
    // A missing component, or one of another kind, fails the creation with ResourceError.
    template<class T>
    void bindField(T*& field, const QString& name)
    {
        m_fieldBindings.push_back({name, [&field](QObject* object) {
                                       field = dynamic_cast<T*>(object);
                                       return field != nullptr;
                                   }});
    }

    // --- showing and closing ---
    // Shows the window modally and returns its modal result when the modal loop ends.
    // Throws FormError for a window that is already visible.
    int showModal();
    bool isShowingModal() const { return m_modalLoop != nullptr; }
    int modalResult() const { return m_modalResult; }
    // Setting a result other than mrNone ends a modal showing (after OnCloseQuery agrees).
    void setModalResult(int result);
    // Deletes the window once the current event handler has returned.
    void release();
    // Raises OnDestroy, then deletes the window now.
    void free();
    // On: a close that OnCloseQuery allowed releases the window after OnClose (a window
    // made for one use and shown modeless). Off by default: closing only hides.
    void setReleaseOnClose(bool on) { m_releaseOnClose = on; }
    bool releaseOnClose() const { return m_releaseOnClose; }

    // --- focus and keys ---
    // The control of the form that has (or last had) the focus; null when none.
    QWidget* activeControl() const;
    // Null takes the focus away from every control (the edited one runs its exit handling).
    void setActiveControl(QWidget* control);
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    // Moves the focus to the next (or previous) control in tab order after current (the
    // active control when null), wrapping. False when no control can take the focus.
    bool selectNext(QWidget* current = nullptr, bool forward = true);
    // The controls that take the focus, in tab order.
    QList<QWidget*> tabOrderControls() const;
    PopupMenu* popupMenu() const;
    void setPopupMenu(PopupMenu* menu);

    // --- properties of the window ---
    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    int borderIcons() const { return m_borderIcons; }
    void setBorderIcons(int icons);
    Position position() const { return m_position; }
    void setPosition(Position position) { m_position = position; }
    void setClientSize(int width, int height);
    // The state the window takes each time it is shown (Qt::WindowMaximized ...).
    void setShowState(Qt::WindowState state) { m_showState = state; }
    // The control that takes the focus when the window is shown (else the first in tab order).
    void setInitialControl(QWidget* control) { m_initialControl = control; }
    QWidget* initialControl() const { return m_initialControl; }

    // Called by the application's key filter for every key press aimed at this window;
    // true when the key was consumed (menu shortcut, handler cleared it).
    bool dispatchKeyPress(QWidget* target, QKeyEvent* event);

    // Loading support: steps that run after every resource level is loaded, before OnCreate.
    void afterLoad(std::function<void()> step);

protected:
    bool event(QEvent* event) override;
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A modeless window about to show over another window of its class moves down and
    // right (within the screen), so that the two are seen.
    void cascadeOverOthers();
    [[noreturn]] void throwNoComponent(const QString& name) const;
    [[noreturn]] void throwWrongKind(const QString& name, QObject* object) const;
    void finishLoading();
    void applyWindowFlags();
    bool askCloseQuery();
    void focusFirstControl();

    struct FieldBinding {
        QString name;
        std::function<bool(QObject*)> assign;
    };
    void bindFields();

    QList<QPointer<QObject>> m_components;
    std::vector<FieldBinding> m_fieldBindings;
    bool m_created = false;
    bool m_loading = false;
    QString m_resourceName;
    std::vector<std::function<void()>> m_afterLoad;

    QEventLoop* m_modalLoop = nullptr;
    int m_modalResult = mrNone;
    bool m_keyPreview = false;
    bool m_destroyed = false;
    bool m_releaseOnClose = false;
    int m_tag = 0;
    BorderStyle m_borderStyle = BorderStyle::Sizeable;
    int m_borderIcons = SystemMenu | Minimize | Maximize;
    Position m_position = Position::Designed;
    Qt::WindowState m_showState = Qt::WindowNoState;
    QPointer<QWidget> m_initialControl;
    QPointer<PopupMenu> m_popupMenu;
    QPointer<QObject> m_synthesized;
};

// The form a widget or component belongs to, or null.
TALIXUI_EXPORT Form* formOf(QObject* object);
// Whether the form of object is applying its resources (values set by a resource are no
// user's change).
TALIXUI_EXPORT bool isLoading(QObject* object);
// The control of a form that a focused Qt widget is part of (a grid for its viewport, a
// combo box for its line edit); the widget itself when it is a control; else null.
TALIXUI_EXPORT QWidget* controlOf(QWidget* widget);

} // namespace talix::ui
