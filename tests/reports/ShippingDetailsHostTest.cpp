// The whole protocol from a host's side: the built library loaded with dlopen, DBSync, the
// report window opened modally, an invoice typed, "&Visualiza", pages turned, the preview
// and the window closed, LibExit. Nothing of the module is linked into this program: its
// windows are found as a host's user finds them, by what is on the screen.

#include "ErpDatabaseFixture.h"
#include "HostSession.h"
#include "TestTimers.h"

#include "db/Query.h"
#include "report/RenderedReport.h"
#include "report/ReportViewer.h"
#include "text/FormatSettings.h"
#include "ui/DialogService.h"
#include "ui/ScriptedDialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace talix;

namespace {

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

template<class T = QWidget>
T* childOf(QWidget* window, const char* name)
{
    T* found = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        ADD_FAILURE() << "no " << name;
    return found;
}

class ShippingDetailsHost : public testing::Test {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ui::ScriptedDialogService>();
        dialogs = scripted.get();
        ui::setDialogService(std::move(scripted));
        host.logOn(erp.folder());
        host.loadModule(QStringLiteral(TALIX_MODULE_PATH));
        ASSERT_TRUE(host.hasReport());
    }

    void TearDown() override
    {
        // A window that never came leaves its timer pending: it must not act in a later test.
        timers.reset();
    }
    // Runs action once the named window is up, checking from the event loop (inside modal
    // loops too).
    void whenShown(const QString& name, std::function<void(QWidget*)> action)
    {
        timers->once(
            [name] {
                QWidget* window = topLevel(name);
                return window && window->isActiveWindow();
            },
            [name, action] { action(topLevel(name)); });
    }

    test::ErpDatabaseFixture erp;
    host::HostSession host;
    ui::ScriptedDialogService* dialogs = nullptr;
    std::optional<test::TestTimers> timers{std::in_place};
};

TEST_F(ShippingDetailsHost, ModalReportFromTypingToLibExit)
{
    host.synchronise(1, 1);
    bool previewSeen = false;
    bool windowSeen = false;
    int pagesTurnedTo = 0;
    whenShown(QStringLiteral("F_RShippingDetails"), [&](QWidget* window) {
        windowSeen = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Relatório Shipping Details"));
        auto* invoice = childOf<QLineEdit>(window, "edInvoice");
        ASSERT_NE(invoice, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), invoice);
        QTest::keyClicks(invoice, QStringLiteral("EXP-2024/005"));

        whenShown(QStringLiteral("F_Preview"), [&](QWidget* preview) {
            previewSeen = true;
            auto* viewer = childOf<report::ReportViewer>(preview, "ppViewer1");
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->pageCount(), 3);
            QTest::mouseClick(childOf(preview, "SpeedButton5"), Qt::LeftButton);
            QTest::mouseClick(childOf(preview, "SpeedButton5"), Qt::LeftButton);
            pagesTurnedTo = viewer->currentPage();
            QTest::keyClick(preview, Qt::Key_Escape);
        });
        QTest::mouseClick(childOf(window, "B_Visualiza"), Qt::LeftButton);
        EXPECT_EQ(topLevel(QStringLiteral("F_Preview")), nullptr) << "the preview closed";
        QTest::mouseClick(childOf(window, "B_Sair"), Qt::LeftButton);
    });
    host.showReport(true);

    EXPECT_TRUE(windowSeen);
    EXPECT_TRUE(previewSeen);
    EXPECT_EQ(pagesTurnedTo, 3);
    EXPECT_EQ(topLevel(QStringLiteral("F_RShippingDetails")), nullptr) << "the modal window is gone";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
    host.libExit();
    host.unloadModule();
}

TEST_F(ShippingDetailsHost, ModelessReturnsAtOnceAndClosingLeavesTheHostRunning)
{
    host.synchronise(1, 1);
    host.showReport(false);
    QWidget* window = topLevel(QStringLiteral("F_RShippingDetails"));
    ASSERT_NE(window, nullptr);
    // The only window of this process closes; an application that quit on it would leave
    // the host's loop at once.
    QTimer::singleShot(0, window, [window] { window->close(); });
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    stop.start(200);
    EXPECT_EQ(QCoreApplication::exec(), 7) << "closing the report window ended the host's loop";
    host.libExit();
    host.unloadModule();
}

struct ResyncCase {
    const char* name;
    const char* beforeResync; // run in the host's session between typing and DBSync
    bool reportShown;         // else the clerk is asked for the company
};

[[maybe_unused]] void PrintTo(const ResyncCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResyncUnderAModelessWindow : public ShippingDetailsHost, public testing::WithParamInterface<ResyncCase> {};

// The host synchronises again (a new language) while the clerk has company 2's invoice
// typed: the window goes on for company 2, or for no company it does not show.
TEST_P(ResyncUnderAModelessWindow, NeverActsForACompanyItDoesNotShow)
{
    const ResyncCase& c = GetParam();
    host.synchronise(1, 1);
    host.showReport(false);
    QWidget* window = topLevel(QStringLiteral("F_RShippingDetails"));
    ASSERT_NE(window, nullptr);
    auto* list = childOf<QComboBox>(window, "DBLookupComboBox1");
    auto* invoice = childOf<QLineEdit>(window, "edInvoice");
    ASSERT_TRUE(list && invoice);
    const QString company2 = QStringLiteral("( 02) Açúcar & Álcool Conceição S.A.");
    list->setCurrentIndex(list->findText(company2));
    emit list->activated(list->currentIndex());
    invoice->setText(QStringLiteral("AAC-2024/101"));

    if (*c.beforeResync) {
        db::Query change;
        change.setDatabaseName(QStringLiteral("Host_Base"));
        change.setSql({QString::fromUtf8(c.beforeResync)});
        change.execSql();
    }
    host.synchronise(2, 1);

    QStringList printed;
    whenShown(QStringLiteral("F_Preview"), [&](QWidget* preview) {
        auto* viewer = childOf<report::ReportViewer>(preview, "ppViewer1");
        if (viewer && viewer->pageCount() > 0)
            printed = viewer->report()->page(0)->texts();
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    QTest::mouseClick(childOf(window, "B_Visualiza"), Qt::LeftButton);
    if (c.reportShown) {
        EXPECT_EQ(list->currentText(), company2) << "the list shows the company the report is for";
        EXPECT_TRUE(printed.contains(QStringLiteral("AAC-2024/101"))) << printed.join(u'|').toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("Açúcar & Álcool Conceição S.A.")))
            << printed.join(u'|').toStdString();
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
    } else {
        EXPECT_TRUE(printed.isEmpty()) << printed.join(u'|').toStdString();
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_EQ(dialogs->messageTexts(),
                  QStringList{QStringLiteral("Selecionar a Empresa para Impressão do Relatório! ")});
        EXPECT_EQ(window->focusWidget(), list) << "the clerk picks the company next";
    }
    window->close();
    host.libExit();
    host.unloadModule();
}

INSTANTIATE_TEST_SUITE_P(Host, ResyncUnderAModelessWindow,
                         testing::Values(ResyncCase{"CompanyStillAllowed", "", true},
                                         ResyncCase{"CompanyWithdrawn",
                                                    "delete from talix.usuario_empresa where codigo_empresa = 2",
                                                    false}),
                         [](const testing::TestParamInfo<ResyncCase>& row) { return row.param.name; });

// The mouse rests on a tool-bar button: its hint shows, in the modal window as in the
// modeless one.
class ToolTips : public ShippingDetailsHost, public testing::WithParamInterface<bool> {};

TEST_P(ToolTips, ShowOverTheToolBarButtons)
{
    const bool modal = GetParam();
    host.synchronise(1, 1);
    QString shown;
    const auto hover = [&shown](QWidget* window) {
        QWidget* button = childOf(window, "B_Visualiza");
        ASSERT_NE(button, nullptr);
        const QPoint at = button->mapToGlobal(button->rect().center());
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (QGuiApplication::platformName() == QLatin1String("xcb") && !xdotool.isEmpty()) {
            // The pointer itself, as the clerk's mouse moves it: synthetic moves skip what
            // the window system decides.
            QProcess::execute(xdotool,
                              {QStringLiteral("mousemove"), QString::number(at.x() - 3), QString::number(at.y() - 3)});
            QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        } else {
            QTest::mouseMove(button, QPoint(5, 5));
            QTest::mouseMove(button, button->rect().center());
        }
        const bool visible = QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000);
        shown = visible ? QToolTip::text() : QString();
        QToolTip::hideText();
        window->close();
    };
    if (modal) {
        whenShown(QStringLiteral("F_RShippingDetails"), hover);
        host.showReport(true);
    } else {
        host.showReport(false);
        QWidget* window = topLevel(QStringLiteral("F_RShippingDetails"));
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        hover(window);
    }
    EXPECT_EQ(shown, QStringLiteral("Exibir o relatório em vídeo"));
    host.libExit();
    host.unloadModule();
}

INSTANTIATE_TEST_SUITE_P(Host, ToolTips, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& row) { return row.param ? "Modal" : "Modeless"; });

// A host that never calls DBSync: the window logs on by itself with the deployment's
// settings, whose after-connect steps make the configured company (1) current on its own
// connection, whatever the host's session holds.
TEST_F(ShippingDetailsHost, ModelessReportBeforeDBSyncRunsOnTheDeploymentsOwnLogOn)
{
    host.setCompany(2);
    host.showReport(false);
    QWidget* window = topLevel(QStringLiteral("F_RShippingDetails"));
    ASSERT_NE(window, nullptr) << dialogs->messageTexts().join(u'|').toStdString();
    auto* companies = childOf<QComboBox>(window, "DBLookupComboBox1");
    ASSERT_NE(companies, nullptr);
    EXPECT_GT(companies->count(), 1);
    EXPECT_EQ(companies->currentIndex(), 0) << companies->currentText().toStdString();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
    window->close();
    host.libExit();
    host.unloadModule();
}

// Before DBSync nobody installed the error dialog: a log-on the server refuses (the role's
// password of the deployment is wrong) reaches the clerk through the default display, and no
// window is left behind.
TEST_F(ShippingDetailsHost, ReportBeforeDBSyncShowsALogOnFailureInTheDefaultDisplay)
{
    const QByteArray saved = qgetenv("TALIX_ROLE_PASSWORD");
    qputenv("TALIX_ROLE_PASSWORD", "WRONG0PASSWORD0FOR0THE0ROLE00");
    host.showReport(false);
    if (saved.isNull())
        qunsetenv("TALIX_ROLE_PASSWORD");
    else
        qputenv("TALIX_ROLE_PASSWORD", saved);
    EXPECT_EQ(topLevel(QStringLiteral("F_RShippingDetails")), nullptr);
    EXPECT_EQ(topLevel(QStringLiteral("F_Erro")), nullptr);
    ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(dialogs->messages()[0].icon, ui::MsgIcon::Error) << dialogs->messages()[0].text.toStdString();
    EXPECT_TRUE(dialogs->messages()[0].text.contains(QStringLiteral("TALIX_USER")))
        << "not the server's refusal of the role: " << dialogs->messages()[0].text.toStdString();
    EXPECT_FALSE(dialogs->messages()[0].text.contains(QStringLiteral("WRONG0PASSWORD")))
        << "the password is shown: " << dialogs->messages()[0].text.toStdString();
    host.libExit();
    host.unloadModule();
}

// A host with date formats of its own, from the same text library the module uses: the
// module's report prints dates its own way, and the host's format is the host's before the
// load, inside the module's modal windows and after LibExit.
TEST(ShippingDetailsHostFormats, TheHostKeepsItsDateFormatAcrossLoadAndLibExit)
{
    const text::FormatSettings saved = text::processFormatSettings();
    text::processFormatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    auto scripted = std::make_unique<ui::ScriptedDialogService>();
    ui::ScriptedDialogService* dialogs = scripted.get();
    ui::setDialogService(std::move(scripted));
    test::ErpDatabaseFixture erp;
    host::HostSession host;
    host.logOn(erp.folder());
    host.loadModule(QStringLiteral(TALIX_MODULE_PATH));
    EXPECT_EQ(text::formatSettings().shortDateFormat, QStringLiteral("yyyy-mm-dd")) << "after the load";
    host.synchronise(1, 1);

    test::TestTimers timers;
    QStringList printed;
    QString hostsInsideTheModal;
    timers.once(
        [] {
            QWidget* window = topLevel(QStringLiteral("F_RShippingDetails"));
            return window && window->isActiveWindow();
        },
        [&] {
            QWidget* window = topLevel(QStringLiteral("F_RShippingDetails"));
            hostsInsideTheModal = text::formatSettings().shortDateFormat;
            childOf<QLineEdit>(window, "edInvoice")->setText(QStringLiteral("EXP-2024/001"));
            timers.once(
                [] {
                    QWidget* preview = topLevel(QStringLiteral("F_Preview"));
                    return preview && preview->isActiveWindow();
                },
                [&] {
                    QWidget* preview = topLevel(QStringLiteral("F_Preview"));
                    auto* viewer = childOf<report::ReportViewer>(preview, "ppViewer1");
                    if (viewer && viewer->pageCount() > 0)
                        printed = viewer->report()->page(0)->texts();
                    QTest::keyClick(preview, Qt::Key_Escape);
                });
            QTest::mouseClick(childOf(window, "B_Visualiza"), Qt::LeftButton);
            QTest::mouseClick(childOf(window, "B_Sair"), Qt::LeftButton);
        });
    host.showReport(true);

    EXPECT_EQ(hostsInsideTheModal, QStringLiteral("yyyy-mm-dd"));
    const QDate today = QDate::currentDate();
    const auto printedOn = [&printed](const QString& date) {
        return std::any_of(printed.begin(), printed.end(), [&](const QString& t) { return t.startsWith(date); });
    };
    EXPECT_TRUE(printedOn(today.toString(QStringLiteral("dd/MM/yyyy")))) << printed.join(u'|').toStdString();
    EXPECT_FALSE(printedOn(today.toString(QStringLiteral("yyyy-MM-dd")))) << printed.join(u'|').toStdString();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
    host.libExit();
    host.unloadModule();
    EXPECT_EQ(text::formatSettings().shortDateFormat, QStringLiteral("yyyy-mm-dd")) << "after LibExit";
    text::processFormatSettings() = saved;
}

} // namespace
