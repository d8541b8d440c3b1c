#include "ConsoleValues.h"

#include "ClientText.h"

#include "db/Field.h"

namespace talix::erp {

QString consoleText(db::Field& field, const ClientFormats& formats)
{
    if (field.isNull())
        return {};
    if (field.dataType() == db::FieldType::Blob)
        return QStringLiteral("<BLOB %1 bytes>").arg(field.asBytes().size());
    // A whole number beyond a double's exact range comes back as a 64-bit integer: its
    // digits, not a rounded floating-point text.
    const QVariant value = field.value();
    if (value.typeId() == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    QString text = clientText(value, formats);
    text.replace(u'\t', u' ')
        .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
        .replace(u'\n', QStringLiteral("\\n"));
    return text;
}

} // namespace talix::erp
