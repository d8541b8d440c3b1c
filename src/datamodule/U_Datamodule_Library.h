#pragma once

#include <QObject>
#include <QStringList>

namespace talix::db {
class Database;
}
namespace talix::i18n {
class LanguageDispatcher;
class Localizer;
} // namespace talix::i18n

// The module's shared non-visual components: the database component every query is bound
// to (alias "Data_Base"), the language dispatcher of the translated windows and the
// localizer of the platform controls' own texts.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    talix::db::Database* Database1 = nullptr;
    talix::i18n::LanguageDispatcher* siLangDispatcher_Main = nullptr;
    talix::i18n::Localizer* cxLocalizer = nullptr;

    // Makes the given company the server session's current company.
    void SetEmpresa(double codigo_empresa);

    // The parameter list Database1 connects with when no host handle is attached.
    static QStringList configuredParams();
    // The deployment's "SERVER EXTENSION" lines (none when it names no extension): the code a
    // connection loads comes from the settings file, never from the session's rows.
    static QStringList serverExtensionParams();
    // Run before Database1 connects by itself: DRIVER NAME, ODBC CONNECTION STRING and SERVER
    // EXTENSION* of its list are replaced by the deployment's. Throws DatabaseError "cannot
    // read the deployment settings ..." when the deployment cannot be used.
    static void takeLoadingParams(talix::db::Database& database);

    Q_INVOKABLE void DataModuleCreate(QObject* sender);
    // Session set-up on the server, run only when Database1 connects by itself.
    Q_INVOKABLE void Database1AfterConnect(QObject* sender);
};
