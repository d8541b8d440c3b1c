#include "Form.h"

#include "Application.h"
#include "Control.h"
#include "FormLoader_p.h"
#include "Keys.h"
#include "PopupMenu.h"
#include "WidgetProps.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <algorithm>
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace talix::ui {

namespace {

bool isFocusable(const QWidget* w, const QWidget* form)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(form) && tabStop(w);
}

// A QWidget made without a QApplication ends the process; the window is refused instead,
// before any of it exists.
QWidget* windowsAllowed(QWidget* parent)
{
    Application::requireWindows();
    return parent;
}

// glibc keeps what a window freed for the process's next allocations: after the window of
// a large report (its rows, its pages) the host would stay that much bigger all day. Small
// windows give back too little to be worth the walk through the heap.
constexpr std::size_t kLargeRelease = 8u << 20;

std::size_t heapInUse()
{
#if defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

void giveBackAfterLargeRelease(std::size_t inUseBefore)
{
#if defined(__GLIBC__)
    const std::size_t inUse = heapInUse();
    if (inUseBefore > inUse && inUseBefore - inUse >= kLargeRelease)
        malloc_trim(0);
#else
    (void)inUseBefore;
#endif
}

// Alt with a character reaches a control only when no shortcut or mnemonic of the window
// took it; it is a command that matched nothing, never text (Qt's edits and grids would type
// it or search with it). Ctrl+Alt stays: some keyboards type characters with it.
bool isUnclaimedAltCharacter(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint();
}

} // namespace

Form::Form(QWidget* parent)
    : QWidget(windowsAllowed(parent), Qt::Window)
{
    registerEvent("OnCreate", &OnCreate);
    registerEvent("OnShow", &OnShow);
    registerEvent("OnHide", &OnHide);
    registerEvent("OnClose", &OnClose);
    registerEvent("OnDestroy", &OnDestroy);
    registerEvent("OnActivate", &OnActivate);
    registerEvent("OnDeactivate", &OnDeactivate);
    registerEvent("OnCloseQuery", &OnCloseQuery);
    registerEvent("OnKeyDown", &OnKeyDown);
    registerEvent("OnKeyPress", &OnKeyPress);
    setAutoFillBackground(true);
    applyWindowFlags();
}

Form::~Form()
{
    if (m_modalLoop)
        m_modalLoop->exit();
    if (Application::exists())
        Application::instance().forgetForm(this);
}

void Form::create()
{
    if (m_created)
        throw FormError(QStringLiteral("Form %1 is already created").arg(objectName()));
    const QString resource = findResourceForClass(metaObject());
    if (!resource.isEmpty()) {
        loadResource(resource);
    } else if (metaObject() != &Form::staticMetaObject) {
        // A window class without any resource is a resource left out of the build.
        const QString name = plainClassName(metaObject()->className());
        throw ResourceError(name, QString(),
                            QStringLiteral("no form resource for class %1 or its base classes").arg(name));
    } else {
        finishLoading();
    }
    m_created = true;
    // A failing creation handler goes to the exception hook; the window is still created.
    fireEvent(OnCreate, this);
}

void Form::loadResource(const QString& resourceName)
{
    m_loading = true;
    auto done = qScopeGuard([this] { m_loading = false; });
    m_resourceName = resourceName;
    loadFormResources(*this, resourceName);
    finishLoading();
}

void Form::afterLoad(std::function<void()> step)
{
    if (m_loading)
        m_afterLoad.push_back(std::move(step));
    else
        step();
}

void Form::finishLoading()
{
    // Parents come before their children, so each container is sized before its own
    // aligned children are laid out.
    realign(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->isWindow())
            realign(w);
    bindFields();
    for (const QPointer<QObject>& c : std::as_const(m_components))
        if (Component* component = c ? asComponent(c.data()) : nullptr)
            component->loaded();
    updateHints(this);
    const QList<QWidget*> order = tabOrderControls();
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    auto steps = std::move(m_afterLoad);
    m_afterLoad.clear();
    for (auto& step : steps)
        step();
}

void Form::bindFields()
{
    for (const FieldBinding& binding : m_fieldBindings) {
        QObject* object = findComponent(binding.name);
        if (!object || !binding.assign(object))
            throw ResourceError(
                m_resourceName.isEmpty() ? plainClassName(metaObject()->className()) : m_resourceName, QString(),
                object ? QStringLiteral("component %1 is a %2, not the kind its field expects")
                             .arg(binding.name, QLatin1String(object->metaObject()->className()))
                       : QStringLiteral("no component %1 for the field of that name").arg(binding.name));
    }
}

// --- components ---

QObject* Form::findComponent(const QString& name) const
{
    for (const QPointer<QObject>& c : m_components)
        if (c && c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c.data();
    return nullptr;
}

void Form::addComponent(QObject* component)
{
    const QString name = component->objectName();
    if (name.isEmpty())
        throw FormError(QStringLiteral("Form %1: a component needs a name").arg(objectName()));
    if (findComponent(name))
        throw FormError(QStringLiteral("Form %1 already has a component named \"%2\"").arg(objectName(), name));
    if (!component->parent())
        component->setParent(this);
    m_components.append(component);
}

void Form::removeComponent(QObject* component)
{
    m_components.removeAll(component);
}

QList<QObject*> Form::components() const
{
    QList<QObject*> out;
    for (const QPointer<QObject>& c : m_components)
        if (c)
            out.append(c.data());
    return out;
}

void Form::throwNoComponent(const QString& name) const
{
    throw FormError(QStringLiteral("Form %1 has no component named \"%2\"").arg(objectName(), name));
}

void Form::throwWrongKind(const QString& name, QObject* object) const
{
    throw FormError(QStringLiteral("Component %2 of form %1 is a %3, not the kind asked for")
                        .arg(objectName(), name, QLatin1String(object->metaObject()->className())));
}

// --- showing and closing ---

int Form::showModal()
{
    if (isVisible())
        throw FormError(QStringLiteral("Cannot make a visible window modal (%1)").arg(objectName()));
    if (m_modalLoop)
        throw FormError(QStringLiteral("Window %1 is already showing modally").arg(objectName()));

    QPointer<Form> self(this);
    QEventLoop loop;
    m_modalLoop = &loop;
    m_modalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    auto restore = qScopeGuard([&] {
        if (self) {
            m_modalLoop = nullptr;
            setWindowModality(Qt::NonModal);
        }
    });

    show();
    if (self && isVisible()) {
        raise();
        activateWindow();
    }
    while (self && isVisible()) {
        if (m_modalResult == mrNone) {
            // The host's windows go on in this loop, with the host's settings.
            const text::FormatScope hostsOwn(nullptr);
            loop.exec(QEventLoop::DialogExec);
        }
        if (!self || !isVisible())
            break;
        if (m_modalResult != mrNone) {
            if (!askCloseQuery()) {
                m_modalResult = mrNone;
                continue;
            }
            fireEvent(OnClose, this);
            break;
        }
    }
    if (!self)
        return mrCancel;
    if (isVisible())
        hide();
    if (m_modalResult == mrNone)
        m_modalResult = mrCancel;
    return m_modalResult;
}

void Form::setModalResult(int result)
{
    m_modalResult = result;
    if (m_modalLoop && result != mrNone)
        m_modalLoop->exit();
}

void Form::release()
{
    Application::instance().releaseForm(this);
}

void Form::free()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    fireEvent(OnDestroy, this);
    const std::size_t inUse = heapInUse();
    delete this;
    giveBackAfterLargeRelease(inUse);
}

bool Form::askCloseQuery()
{
    CloseQueryArgs args;
    if (!fireEvent(OnCloseQuery, this, &args))
        return false;
    return args.canClose;
}

void Form::closeEvent(QCloseEvent* event)
{
    if (!askCloseQuery()) {
        event->ignore();
        return;
    }
    if (m_modalLoop && m_modalResult == mrNone)
        m_modalResult = mrCancel;
    fireEvent(OnClose, this);
    event->accept();
    // A modal showing ends in its creator's code, which frees the window itself.
    if (m_releaseOnClose && !m_modalLoop)
        release();
}

bool Form::event(QEvent* event)
{
    const text::FormatScope formats(Application::formatSettings());
    return QWidget::event(event);
}

void Form::cascadeOverOthers()
{
    // Before the window is mapped: a move after it races with the window manager's placing.
    // Frame corners are compared (pos()): a window not yet mapped has no frame, so its
    // client area would read a title bar's height off the others'.
    constexpr int step = 24;
    const auto covered = [this](const QPoint& corner) {
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == this || !other->isVisible() || other->metaObject() != metaObject())
                continue;
            const QPoint apart = other->pos() - corner;
            if (std::abs(apart.x()) < step / 2 && std::abs(apart.y()) < step / 2)
                return true;
        }
        return false;
    };
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect room = s ? s->availableGeometry() : QRect();
    QPoint corner = pos();
    for (int tries = 0; tries < 32 && covered(corner); ++tries) {
        corner += QPoint(step, step);
        // Past the screen's edge the cascade starts again at its top.
        if (room.isValid() && !room.contains(QRect(corner, size())))
            corner = QPoint(room.left() + step * (tries % 8 + 1), room.top() + step);
    }
    if (corner != pos())
        move(corner);
}

void Form::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        fireEvent(OnShow, this);
        const bool fixed = m_borderStyle != BorderStyle::Sizeable && m_borderStyle != BorderStyle::SizeToolWin;
        if (fixed)
            setFixedSize(size());
        if (m_position != Position::Designed && m_position != Position::Default) {
            QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
            if (s)
                move(s->availableGeometry().center() - rect().center());
        }
        if (windowModality() == Qt::NonModal)
            cascadeOverOthers();
        // The window is mapped in its state: changed after mapping, the window manager's
        // answers would arrive after ours and report the window as it was first shown.
        if (m_showState != Qt::WindowNoState)
            setWindowState(m_showState);
        QWidget::setVisible(true);
        // Some window systems keep a hidden window as the focus window; showing it again
        // then activates nothing, and no control would get the focus back.
        if (windowHandle() && QGuiApplication::focusWindow() == windowHandle() && QApplication::activeWindow() != this)
            QApplication::setActiveWindow(this);
        focusFirstControl();
        return;
    }
    if (!visible && isVisible()) {
        QWidget::setVisible(false);
        // The next showing enters its focused control again.
        for (const QPointer<QObject>& c : std::as_const(m_components))
            if (auto* events = dynamic_cast<ControlEvents*>(c.data()))
                events->resetEntered();
        fireEvent(OnHide, this);
        if (m_modalLoop)
            m_modalLoop->exit();
        return;
    }
    QWidget::setVisible(visible);
}

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible())
        fireEvent(isActiveWindow() ? OnActivate : OnDeactivate, this);
}

void Form::focusFirstControl()
{
    // The control that had the focus when the window was last shown gets it back; the
    // window system does not always restore it after a hide.
    QWidget* target = nullptr;
    if (QWidget* current = focusWidget();
        current && current != this && isAncestorOf(current) && isFocusable(current, this))
        target = current;
    else if (m_initialControl && isFocusable(m_initialControl, this))
        target = m_initialControl;
    else if (const QList<QWidget*> order = tabOrderControls(); !order.isEmpty())
        target = order.first();
    if (target && !target->hasFocus())
        target->setFocus(Qt::OtherFocusReason);
}

// --- window properties ---

void Form::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    applyWindowFlags();
}

void Form::setBorderIcons(int icons)
{
    m_borderIcons = icons;
    applyWindowFlags();
}

void Form::applyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window;
    if (m_borderStyle == BorderStyle::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_borderIcons & SystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        const bool dialogLike = m_borderStyle == BorderStyle::Dialog || m_borderStyle == BorderStyle::ToolWindow
                                || m_borderStyle == BorderStyle::SizeToolWin;
        if (!dialogLike && (m_borderIcons & Minimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (!dialogLike && (m_borderIcons & Maximize))
            flags |= Qt::WindowMaximizeButtonHint;
        if (m_borderStyle == BorderStyle::ToolWindow || m_borderStyle == BorderStyle::SizeToolWin)
            flags |= Qt::Tool;
    }
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        QWidget::setVisible(true);
}

void Form::setClientSize(int width, int height)
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(width, height);
}

// --- focus and keys ---

QWidget* Form::activeControl() const
{
    QWidget* focused = focusWidget();
    if (!focused)
        return nullptr;
    QWidget* control = controlOf(focused);
    return control == this ? nullptr : control;
}

void Form::setActiveControl(QWidget* control)
{
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

QList<QWidget*> Form::tabOrderControls() const
{
    QList<QWidget*> out;
    // Depth first: each container's controls in its own tab order, then theirs.
    std::function<void(const QWidget*)> visit = [&](const QWidget* container) {
        QList<QWidget*> children;
        for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && m_components.contains(child))
                children.append(child);
        std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
            const int ta = tabOrder(a), tb = tabOrder(b);
            if ((ta < 0) != (tb < 0))
                return tb < 0; // controls without a place go after those with one
            return ta < tb;
        });
        for (QWidget* child : children) {
            if (isFocusable(child, this))
                out.append(child);
            visit(child);
        }
    };
    visit(this);
    return out;
}

bool Form::selectNext(QWidget* current, bool forward)
{
    const QList<QWidget*> order = tabOrderControls();
    if (order.isEmpty())
        return false;
    if (!current)
        current = activeControl();
    const qsizetype at = current ? order.indexOf(controlOf(current)) : -1;
    qsizetype next;
    if (at < 0)
        next = forward ? 0 : order.size() - 1;
    else
        next = (at + (forward ? 1 : order.size() - 1)) % order.size();
    // A move by a key: the styles draw the focus frame only after one (Qt marks only its own
    // Tab key so), and without it the clerk cannot see where Enter went.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    order[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

PopupMenu* Form::popupMenu() const
{
    return talix::ui::popupMenu(this);
}

void Form::setPopupMenu(PopupMenu* menu)
{
    talix::ui::setPopupMenu(this, menu);
}

bool Form::dispatchKeyPress(QWidget* target, QKeyEvent* event)
{
    if (target == m_synthesized)
        return false;
    QPointer<Form> self(this);
    QPointer<QWidget> alive(target);
    QWidget* control = controlOf(target);
    if (control == this)
        control = nullptr;
    auto* controlEvents = control ? dynamic_cast<ControlEvents*>(control) : nullptr;

    // Menu shortcuts come first, from the nearest control that carries a popup menu up to
    // the form itself.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (PopupMenu* menu = talix::ui::popupMenu(w)) {
            if (MenuItem* item = menu->findShortcut(event)) {
                Application::instance().invoke(item, [item] { item->click(); });
                return true;
            }
        }
        if (w == this)
            break;
    }

    const bool preview = m_keyPreview || !control;
    auto gone = [&] { return !self || !alive; };

    KeyDownArgs down{event->key(), event->modifiers()};
    if (preview && OnKeyDown) {
        if (!fireEvent(OnKeyDown, this, &down) || gone() || down.key == 0)
            return true;
    }
    if (controlEvents && controlEvents->OnKeyDown) {
        if (!fireEvent(controlEvents->OnKeyDown, control, &down) || gone() || down.key == 0)
            return true;
    }

    const QChar typed = keyPressChar(event);
    QChar ch = typed;
    if (!typed.isNull()) {
        KeyPressArgs press{typed};
        if (preview && OnKeyPress) {
            if (!fireEvent(OnKeyPress, this, &press) || gone() || press.key.isNull())
                return true;
        }
        if (controlEvents && controlEvents->OnKeyPress) {
            if (!fireEvent(controlEvents->OnKeyPress, control, &press) || gone() || press.key.isNull())
                return true;
        }
        ch = press.key;
    }

    if (down.key == event->key() && ch == typed)
        return isUnclaimedAltCharacter(event);
    // A handler changed the key: the control gets the changed one instead.
    const int key = ch != typed ? (ch == QChar(13)         ? int(Qt::Key_Return)
                                   : ch.isLetterOrNumber() ? int(ch.toUpper().unicode())
                                                           : int(Qt::Key_unknown))
                                : down.key;
    QKeyEvent changed(QEvent::KeyPress, key, event->modifiers(), ch != typed ? QString(ch) : QString());
    m_synthesized = target;
    QCoreApplication::sendEvent(target, &changed);
    if (self)
        m_synthesized = nullptr;
    return true;
}

Form* formOf(QObject* object)
{
    for (QObject* o = object; o; o = o->parent())
        if (auto* form = qobject_cast<Form*>(o))
            return form;
    return nullptr;
}

bool isLoading(QObject* object)
{
    Form* form = formOf(object);
    return form && form->isLoading();
}

QWidget* controlOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (dynamic_cast<Component*>(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace talix::ui
