#pragma once

#include "Application.h"
#include "Component.h"
#include "UiExport.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWidget>
#include <type_traits>

namespace talix::ui {

// The events every control of a form has. Key events are raised by the form's key
// dispatch (after the form's own key preview), focus and mouse events by the control.
class TALIXUI_EXPORT ControlEvents : public Component {
public:
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    KeyDownEvent OnKeyDown;
    KeyPressEvent OnKeyPress;

    // True between the control's OnEnter and OnExit: the form's focus is in it. Switching
    // to another window and back neither leaves nor enters.
    bool hasEntered() const { return m_entered; }
    // The form was hidden: the next focus is a new entry. No event is raised.
    void resetEntered() { m_entered = false; }

protected:
    ControlEvents();
    // Return false when the control refuses to let the focus go (it has taken it back).
    virtual bool canExit() { return true; }
    void controlFocusIn(QWidget* self, Qt::FocusReason reason);
    void controlFocusOut(QWidget* self, Qt::FocusReason reason);

private:
    bool m_entered = false;
};

// A Qt widget as a control of a form.
template<class QtBase>
class Control : public QtBase, public ControlEvents {
public:
    explicit Control(QWidget* parent = nullptr)
        : QtBase(parent)
    {
    }

protected:
    bool event(QEvent* e) override
    {
        const text::FormatScope formats(Application::formatSettings());
        return QtBase::event(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QtBase::focusInEvent(e);
        controlFocusIn(this, e->reason());
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QtBase::focusOutEvent(e);
        controlFocusOut(this, e->reason());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QtBase::mouseReleaseEvent(e);
        // Buttons raise OnClick from their clicked signal (keyboard clicks included).
        if constexpr (!std::is_base_of_v<QAbstractButton, QtBase>) {
            if (e->button() == Qt::LeftButton && this->rect().contains(e->position().toPoint()))
                fireEvent(OnClick, this);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QtBase::mouseDoubleClickEvent(e);
        if (e->button() == Qt::LeftButton)
            fireEvent(OnDblClick, this);
    }
};

} // namespace talix::ui
