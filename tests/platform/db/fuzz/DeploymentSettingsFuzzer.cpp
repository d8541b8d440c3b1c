// libFuzzer target for what a deployment hands the programs from outside: the INI text of a
// settings file, the ODBC connection string in it, and the session rows a host writes
// (name=value lines that become the engine's parameters). None may crash or hang; every
// value read back must be what the parser kept.
//
//   cmake --build build/fuzz --target deployment_settings_fuzzer
//   build/fuzz/bin/deployment_settings_fuzzer -max_total_time=60 tests/platform/db/fuzz/corpus-settings
#include "deployment/DeploymentSettings.h"
#include "deployment/SettingsFile.h"
#include "odbc/ConnectionString.h"
#include "text/NameValueList.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    using talix::deployment::SettingsFile;
    const SettingsFile ini = SettingsFile::parse(bytes);
    for (const char* key :
         {"server_name", "user_name", "password", "server_extension", "driver", "odbc_connection_string"}) {
        const QString name = QLatin1String(key);
        const QString value = ini.value(QStringLiteral("connection"), name);
        if (!ini.contains(QStringLiteral("connection"), name) && !value.isEmpty())
            std::abort(); // a value for a key the file does not hold
        // A connection string from the file, as the reader checks it.
        for (const auto& attribute : talix::db::odbc::attributes(value))
            if (attribute.name != attribute.name.toUpper())
                std::abort();
    }

    // The same bytes as session rows: one "name=value" line each, as DBSync reads them.
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    const talix::text::NameValueList params(lines);
    for (const QString& line : lines) {
        const QString name = line.section(u'=', 0, 0);
        if (talix::deployment::isLoadingParam(name)
            && !name.trimmed().startsWith(QLatin1String("SERVER EXTENSION"), Qt::CaseInsensitive)
            && name.trimmed().compare(QLatin1String("DRIVER NAME"), Qt::CaseInsensitive) != 0
            && name.trimmed().compare(QLatin1String("ODBC CONNECTION STRING"), Qt::CaseInsensitive) != 0)
            std::abort(); // something else taken for a loading parameter
        (void)params.value(name);
    }
    (void)params.value(u"LANGUAGE");
    (void)params.value(u"DEFAULT COMPANY");
    return 0;
}
