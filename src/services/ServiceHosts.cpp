#include "ServiceHosts.h"

#include "ServicesLogging_p.h"
#include "deployment/DeploymentRoute.h"
#include "deployment/SettingsFile.h"

#include <QFileInfo>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcServices, "talix.services", QtInfoMsg)

namespace {

// Anything else would change the shape of the namespace it is put into (a path, a query, a second URI).
bool isHostName(const QString& value)
{
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    return host.match(value).hasMatch();
}

} // namespace

ServiceHosts ServiceHosts::fromFile(const QString& path)
{
    ServiceHosts hosts;
    if (!QFileInfo::exists(path))
        return hosts;
    talix::deployment::SettingsFile ini;
    try {
        ini = talix::deployment::readSettingsFile(path);
    } catch (const talix::deployment::DeploymentError& e) {
        qCWarning(lcServices).noquote() << e.text() << "; the services keep their default hosts";
        return hosts;
    }
    const QString section = QStringLiteral("services");
    // A namespace built around anything else would name another place; a schema host has the
    // toolkit's own to fall back to, a service's own host has none and its service is refused.
    const auto read = [&](QString& value, const char* key) {
        if (!ini.contains(section, QLatin1String(key)))
            return;
        const QString text = ini.value(section, QLatin1String(key)).trimmed();
        if (text.isEmpty() || isHostName(text)) {
            value = text;
            return;
        }
        const QString problem =
            QStringLiteral("%1: [services] %2 = \"%3\" is not a host name").arg(path, QLatin1StringView(key), text);
        if (!value.isEmpty()) {
            qCWarning(lcServices).noquote() << problem + QStringLiteral("; the default %1 is used").arg(value);
            return;
        }
        qCWarning(lcServices).noquote() << problem + QStringLiteral("; its service is not registered");
        hosts.refused << QLatin1StringView(key);
    };
    read(hosts.placeholderNamespace, "placeholder_namespace_host");
    read(hosts.dataContractSchema, "data_contract_host");
    read(hosts.serializationSchema, "serialization_host");
    read(hosts.ravex, "ravex_host");
    read(hosts.safeTrace, "safetrace_host");
    read(hosts.pamCard, "pamcard_host");
    return hosts;
}

ServiceHosts ServiceHosts::load()
{
    return fromFile(talix::deployment::chosenSettingsFile(talix::deployment::hostedRequest()));
}
