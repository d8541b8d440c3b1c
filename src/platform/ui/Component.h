#pragma once

#include "Event.h"
#include "UiExport.h"

#include <QStringList>
#include <vector>

namespace talix::ui {

// What every component of a form has besides its Qt base: its named events, so that form
// resources can bind handlers to them by name ("OnClick" -> "B_SairClick").
class TALIXUI_EXPORT Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // The event of that name ("OnClick"; letter case ignored), or null.
    EventBase* findEvent(QStringView name) const;
    QStringList eventNames() const;

    // Runs once every resource level of the component's form has been loaded, before the
    // form's OnCreate (lay out, resolve what depends on other components).
    virtual void loaded() {}

protected:
    // Called by constructors for each public event member; name must be a literal.
    void registerEvent(const char* name, EventBase* event);

private:
    std::vector<std::pair<const char*, EventBase*>> m_events;
};

// The Component side of a form object, or null for plain Qt objects.
TALIXUI_EXPORT Component* asComponent(QObject* object);

} // namespace talix::ui
