#pragma once

#include <QString>
#include <QStringList>

// The host names inside the services' XML namespaces. They belong to each installation, not to
// the module: read from the [services] section of the deployment settings file. The three schema
// hosts default to the ones the services' toolkit writes into every description; the services' own
// hosts have no default, and a service without one is registered with an empty namespace.
struct ServiceHosts {
    QString placeholderNamespace = QStringLiteral("tempuri.org");
    QString dataContractSchema = QStringLiteral("schemas.datacontract.org");
    QString serializationSchema = QStringLiteral("schemas.microsoft.com");
    QString ravex;
    QString safeTrace;
    QString pamCard;
    // The keys of the services' own hosts whose value is no host name: those services are not
    // registered (each said why on the log when the file was read).
    QStringList refused;

    // Keys: placeholder_namespace_host, data_contract_host, serialization_host, ravex_host,
    // safetrace_host, pamcard_host. A value that is not a host name (with an optional port) is
    // reported on the log: a schema host keeps its default, a service's own host is refused.
    // A missing file leaves the defaults.
    static ServiceHosts fromFile(const QString& path);
    bool refuses(const char* key) const { return refused.contains(QLatin1StringView(key)); }
    static ServiceHosts load(); // the deployment settings file the module reads
};
