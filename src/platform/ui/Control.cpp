#include "Control.h"

namespace talix::ui {

ControlEvents::ControlEvents()
{
    registerEvent("OnEnter", &OnEnter);
    registerEvent("OnExit", &OnExit);
    registerEvent("OnClick", &OnClick);
    registerEvent("OnDblClick", &OnDblClick);
    registerEvent("OnKeyDown", &OnKeyDown);
    registerEvent("OnKeyPress", &OnKeyPress);
}

void ControlEvents::controlFocusIn(QWidget* self, Qt::FocusReason reason)
{
    Q_UNUSED(reason)
    if (m_entered)
        return;
    m_entered = true;
    fireEvent(OnEnter, self);
}

void ControlEvents::controlFocusOut(QWidget* self, Qt::FocusReason reason)
{
    // Another window or a popup took the focus: the form's focus stays in this control.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (!m_entered)
        return;
    if (!canExit())
        return;
    m_entered = false;
    fireEvent(OnExit, self);
}

} // namespace talix::ui
