#pragma once

// The account commands of talix-erp as a DBA runs them, each followed by a log-on that shows
// what it changed; shared by the embedded and the server test.
#include "Deployment.h"
#include "ProgramRun.h"

#include "db/DatabaseError.h"
#include "db/Engine.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <functional>

#include <gtest/gtest.h>

namespace talix::test {

using AccountRun = ProgramRun;

inline AccountRun runTalixErp(const QStringList& args, const QByteArray& input = {},
                              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return runProgram(QStringLiteral(TALIX_ERP_COMMAND), args, {input, env, {}});
}

// "" when `login` logs on with the password and enables the role with the role password
// (then `companies` holds the companies the server lets it see); else the error.
inline QString logOnAsError(const QString& folder, const QString& login, const QString& password,
                            const QString& rolePassword, QStringList* companies = nullptr)
{
    const erp::DeploymentSettings s = erp::readFolderSettings(folder);
    try {
        const db::ConnectionHandle h = db::engine::openConnection(s.connectionParams(login, password));
        try {
            db::engine::connection(h)
                ->prepare(QStringLiteral("SET ROLE TALIX_USER IDENTIFIED BY ") + rolePassword)
                ->execute();
            if (companies) {
                auto q = db::engine::connection(h)->prepare(
                    QStringLiteral("select codigo_empresa from talix_fis.empresa "
                                   "where TALIX.PERMISSAO_EMPRESA(codigo_empresa) = 1 order by codigo_empresa"));
                q->execute();
                companies->clear();
                while (q->fetch())
                    companies->append(q->value(0).toString());
            }
        } catch (...) {
            db::engine::closeConnection(h);
            throw;
        }
        db::engine::closeConnection(h);
    } catch (const db::DatabaseError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

inline QString logOnError(const QString& folder, bool limited, const QString& password, const QString& rolePassword)
{
    const erp::DeploymentSettings s = erp::readFolderSettings(folder);
    return logOnAsError(folder, limited ? s.limitedUserName : s.userName, password, rolePassword);
}

// lock, unlock, password, role-password on the ERP of `folder`; `lockedWords` is what a
// locked user's log-on says on this backend.
inline void runAccountSteps(const QString& folder, const QProcessEnvironment& env, const char* lockedWords)
{
    const erp::DeploymentSettings before = erp::readDeploymentSettings(erp::deploymentFile(folder), false);
    ASSERT_EQ(logOnError(folder, false, before.password, before.rolePassword), "");

    AccountRun run = runTalixErp({"user", "lock", folder, "exportacao"}, {}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(logOnError(folder, false, before.password, before.rolePassword).contains(QLatin1String(lockedWords)))
        << logOnError(folder, false, before.password, before.rolePassword).toStdString();
    EXPECT_EQ(logOnError(folder, true, before.limitedPassword, before.rolePassword), "") << "only that user";

    run = runTalixErp({"user", "unlock", folder, "EXPORTACAO"}, {}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(logOnError(folder, false, before.password, before.rolePassword), "");

    // The limited user's new password: it logs on with it, no more with the old one, and the
    // settings file (which holds it) follows.
    const QString fresh = QStringLiteral("Nova Senha; 'x' \"y\" 77");
    run = runTalixErp({"user", "password", folder, "consulta"}, fresh.toUtf8() + "\n", env);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(fresh) || run.err.contains(fresh));
    const erp::DeploymentSettings afterPassword = erp::readDeploymentSettings(erp::deploymentFile(folder), false);
    EXPECT_EQ(afterPassword.limitedPassword, fresh);
    EXPECT_EQ(afterPassword.password, before.password);
    EXPECT_EQ(logOnError(folder, true, fresh, before.rolePassword), "");
    EXPECT_NE(logOnError(folder, true, before.limitedPassword, before.rolePassword), "");

    run = runTalixErp({"role-password", folder}, {}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const erp::DeploymentSettings afterRole = erp::readDeploymentSettings(erp::deploymentFile(folder), false);
    EXPECT_NE(afterRole.rolePassword, before.rolePassword);
    // Replaced whole and still private to its owner.
    EXPECT_EQ(QFileInfo(erp::deploymentFile(folder)).permissions()
                  & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());
    EXPECT_EQ(afterRole.rolePassword.size(), 29);
    EXPECT_FALSE(run.out.contains(afterRole.rolePassword) || run.err.contains(afterRole.rolePassword));
    EXPECT_EQ(logOnError(folder, false, before.password, afterRole.rolePassword), "");
    EXPECT_NE(logOnError(folder, false, before.password, before.rolePassword), "");

    // A user the ERP does not have, and an empty password: refused, nothing changed.
    run = runTalixErp({"user", "lock", folder, "NINGUEM"}, {}, env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("The ERP has no user NINGUEM"))) << run.err.toStdString();
    run = runTalixErp({"user", "password", folder, "EXPORTACAO"}, "\n", env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(logOnError(folder, false, before.password, afterRole.rolePassword), "");
}

// add, companies, remove; `loginOf` gives the login an ERP user logs on as on this backend.
inline void runPeopleSteps(const QString& folder, const QProcessEnvironment& env,
                           const std::function<QString(const QString&)>& loginOf)
{
    const erp::DeploymentSettings s = erp::readDeploymentSettings(erp::deploymentFile(folder), false);
    const QString password = QStringLiteral("Maria's pw 9");
    AccountRun run =
        runTalixErp({"user", "add", folder, "maria", "Maria da Silva", "2,5"}, password.toUtf8() + "\n", env);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList companies;
    EXPECT_EQ(logOnAsError(folder, loginOf("MARIA"), password, s.rolePassword, &companies), "");
    EXPECT_EQ(companies, QStringList({"2", "5"}));
    EXPECT_NE(logOnAsError(folder, loginOf("MARIA"), "wrong", s.rolePassword), "");

    run = runTalixErp({"user", "add", folder, "MARIA", "Outra", "1"}, "x\n", env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("already has a user MARIA"))) << run.err.toStdString();

    run = runTalixErp({"user", "companies", folder, "maria", "1"}, {}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(logOnAsError(folder, loginOf("MARIA"), password, s.rolePassword, &companies), "");
    EXPECT_EQ(companies, QStringList({"1"}));
    EXPECT_EQ(runTalixErp({"user", "companies", folder, "maria", "1,x"}, {}, env).exitCode, 2);

    run = runTalixErp({"user", "remove", folder, "maria"}, {}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_NE(logOnAsError(folder, loginOf("MARIA"), password, s.rolePassword), "");
    // The deployment's own user stays: every program logs on as it.
    run = runTalixErp({"user", "remove", folder, "EXPORTACAO"}, {}, env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(logOnError(folder, false, s.password, s.rolePassword), "");
}

} // namespace talix::test
