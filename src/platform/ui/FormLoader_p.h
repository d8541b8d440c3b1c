#pragma once

#include <QString>

struct QMetaObject;

namespace talix::ui {

class Form;

// The resource of the nearest class of the chain (most derived first) that has one, or "".
QString findResourceForClass(const QMetaObject* metaObject);
// The class name without its namespaces ("talix::module::TF_Erro" -> "TF_Erro").
QString plainClassName(const char* className);
// Loads a resource and, first, the resources it inherits from.
void loadFormResources(Form& form, const QString& resourceName);
// Registers the kinds this library provides (once).
void registerStandardKinds();

} // namespace talix::ui
