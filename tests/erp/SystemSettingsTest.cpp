// The system-wide settings (/etc/talix/deployment.ini on an installed machine) in the rule of
// where a deployment comes from: after TALIX_SETTINGS, as the machine's default that a named
// folder or TALIX_SETTINGS replaces, never silently skipped when this account may not read it,
// refused when every account may. The file's place is the request's, so these run on files of
// their own; the installed programs meet the real /etc/talix in tests/package/check-package.
#include "deployment/DeploymentRoute.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace talix::deployment;

enum class Named { None, A, B };

struct SystemCase {
    const char* name;
    bool systemFile;              // the system-wide settings exist (naming ERP A)
    mode_t systemMode;            // their mode
    Named folder;                 // named on the command line
    Named variable;               // TALIX_SETTINGS
    Named beside;                 // deployment.ini beside the program
    bool demo;                    // the program has a demo database
    std::optional<Source> chosen; // nullopt: refused
    const char* erp;              // "A", "B" or "demo" for the chosen one
    const char* message;          // part of the refusal
};

void PrintTo(const SystemCase& c, std::ostream* out)
{
    *out << c.name;
}

class SystemSettings : public testing::TestWithParam<SystemCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qunsetenv("TALIX_SETTINGS");
        for (const char* folder : {"erp-a", "erp-b", "etc-talix", "program", "demo"})
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QLatin1String(folder)));
    }
    void TearDown() override { qunsetenv("TALIX_SETTINGS"); }

    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }
    QString erpFolder(Named erp) const
    {
        return path(erp == Named::A ? QStringLiteral("erp-a") : QStringLiteral("erp-b"));
    }

    // A settings file naming an ERP folder by its absolute path, owner-only unless told.
    void writeSettings(const QString& file, Named erp, mode_t mode = 0600) const
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QStringLiteral("[connection]\nserver_name=\"%1\"\n").arg(erpFolder(erp)).toUtf8());
        out.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
    }

    QString systemFile() const { return path(QStringLiteral("etc-talix/deployment.ini")); }

    Request request(const SystemCase& c)
    {
        Request r;
        r.folderOption = QStringLiteral("--erp");
        r.programDir = path(QStringLiteral("program"));
        r.systemFile = systemFile();
        r.demoOption = QStringLiteral("--demo");
        if (c.systemFile)
            writeSettings(systemFile(), Named::A, c.systemMode);
        if (c.folder != Named::None) {
            writeSettings(QDir(erpFolder(c.folder)).filePath(QStringLiteral("deployment.ini")), c.folder);
            r.folder = erpFolder(c.folder);
        }
        if (c.variable != Named::None) {
            const QString file = path(QStringLiteral("variable.ini"));
            writeSettings(file, c.variable);
            qputenv("TALIX_SETTINGS", QFile::encodeName(file));
        }
        if (c.beside != Named::None)
            writeSettings(QDir(r.programDir).filePath(QStringLiteral("deployment.ini")), c.beside);
        if (c.demo)
            r.demoFolder = path(QStringLiteral("demo"));
        return r;
    }

    QTemporaryDir m_dir;
};

TEST_P(SystemSettings, TakeTheirPlaceInTheRule)
{
    const SystemCase& c = GetParam();
    const Request r = request(c);
    if (!c.chosen) {
        try {
            const Deployment d = locateDeployment(r);
            FAIL() << "chose " << d.file.toStdString() << ", expected a refusal with " << c.message;
        } catch (const DeploymentError& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String(c.message))) << e.text().toStdString();
        }
        return;
    }
    const Deployment d = locateDeployment(r);
    EXPECT_EQ(d.source, *c.chosen) << d.description().toStdString();
    const QString expected = QLatin1String(c.erp) == u"demo" ? path(QStringLiteral("demo"))
                             : QLatin1String(c.erp) == u"A"  ? erpFolder(Named::A)
                                                             : erpFolder(Named::B);
    EXPECT_EQ(d.settings.serverName, expected) << d.description().toStdString();
}

// clang-format off
const SystemCase kCases[] = {
    {"TheyAreTakenWhenNothingElseIsNamed",
     true, 0640, Named::None, Named::None, Named::None, true, Source::System, "A", nullptr},
    {"TalixSettingsReplaceThemWithoutADispute",
     true, 0640, Named::None, Named::B, Named::None, true, Source::Variable, "B", nullptr},
    {"ANamedFolderReplacesThemWithoutADispute",
     true, 0640, Named::B, Named::None, Named::None, true, Source::Folder, "B", nullptr},
    {"TheyComeBeforeTheFileBesideTheProgram",
     true, 0640, Named::None, Named::None, Named::A, true, Source::System, "A", nullptr},
    {"AFileBesideTheProgramNamingAnotherErpIsDisputed",
     true, 0640, Named::None, Named::None, Named::B, true, std::nullopt, nullptr, "name one ERP only"},
    {"MissingTheyLeaveTheChoiceToTheNextSource",
     false, 0, Named::None, Named::None, Named::B, true, Source::BesideProgram, "B", nullptr},
    {"MissingWithNothingElseTheDemoDatabase",
     false, 0, Named::None, Named::None, Named::None, true, Source::Demo, "demo", nullptr},
    {"MissingWithoutADemoTheRefusalSaysWhereToPutThem",
     false, 0, Named::None, Named::None, Named::None, false, std::nullopt, nullptr, "/deployment.ini or put a"},
    {"MissingWithoutADemoTheRefusalNamesTheDemoOption",
     false, 0, Named::None, Named::None, Named::None, false, std::nullopt, nullptr, "--demo opens the demo database"},
    {"ReadableByEveryAccountTheyAreRefused",
     true, 0644, Named::None, Named::None, Named::None, true, std::nullopt, nullptr,
     "every account of this machine may read it"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SystemSettings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SystemCase>& row) { return std::string(row.param.name); });

TEST_F(SystemSettings, OptionalSettingsNeverStopOnThem)
{
    // The services' host names are read through the rule but must never stop the module.
    writeSettings(systemFile(), Named::A, 0644);
    Request r;
    r.systemFile = systemFile();
    EXPECT_EQ(chosenSettingsFile(r), systemFile());
}

TEST_F(SystemSettings, AFolderThisAccountMayNotLookIntoIsNotTakenForMissingSettings)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may look into every folder (check-package runs this as another account)";
    writeSettings(systemFile(), Named::A, 0640);
    const QByteArray folder = QFile::encodeName(path(QStringLiteral("etc-talix")));
    ASSERT_EQ(::chmod(folder.constData(), 0), 0);
    Request r;
    r.systemFile = systemFile();
    r.demoFolder = path(QStringLiteral("demo"));
    try {
        locateDeployment(r);
        ADD_FAILURE() << "an unreadable folder was taken for missing settings";
    } catch (const DeploymentError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("may not look into its folder"))) << e.text().toStdString();
    }
    ::chmod(folder.constData(), 0700);
}

} // namespace
