#include "Event.h"

namespace talix::ui::detail {

namespace {
QByteArray withoutNamespaces(QByteArray name)
{
    name.replace(' ', "");
    const qsizetype at = name.lastIndexOf("::");
    return at < 0 ? name : name.mid(at + 2);
}
} // namespace

bool sameParameterType(const QMetaMethod& method, int index, QMetaType type, const char* typeName)
{
    const QMetaType declared = method.parameterMetaType(index);
    if (declared.isValid() && type.isValid())
        return declared == type;
    // A parameter type moc could not resolve: compare the written names.
    return withoutNamespaces(method.parameterTypes().value(index)) == withoutNamespaces(QByteArray(typeName));
}

} // namespace talix::ui::detail
