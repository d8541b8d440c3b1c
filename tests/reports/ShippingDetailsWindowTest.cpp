// The report window as a clerk uses it: real key strokes and clicks, the reference ERP
// database behind the host's session, the dialogs answered by a script.

#include "C_PesquisaGlobal5.h"
#include "DBLookupComboBox.h"
#include "ErpDatabaseFixture.h"
#include "HostSession.h"
#include "ModuleObjects.h"
#include "PrivatePrintQueue.h"
#include "TestTimers.h"
#include "TppReport.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "U_Preview.h"
#include "U_RShippingDetails.h"

#include "db/Query.h"
#include "i18n/LanguageDispatcher.h"
#include "report/RenderedReport.h"
#include "report/Report.h"
#include "report/ReportLayout.h"
#include "ui/Application.h"
#include "ui/ControlFit.h"
#include "ui/DialogService.h"
#include "ui/Edit.h"
#include "ui/ScriptedDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeySequence>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace talix;

namespace {

const QString kMissing = QStringLiteral("Informar o número do Invoice para Impressão do Relatório! ");
const QString kNotFound = QStringLiteral("Invoice não localizada para Impressão do Relatório! ");
const QString kNoData = QStringLiteral("Não há dados para a Impressão do Relatório! ");
const QString kClock = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// Runs a statement in the host's session (the module shares it).
void hostSql(const QString& sql)
{
    db::Query query;
    query.setDatabaseName(QStringLiteral("Host_Base"));
    query.setSql({sql});
    query.execSql();
}

class ShippingDetailsWindow : public testing::Test {
protected:
    test::ErpDatabaseFixture erp;
    host::HostSession host;
    ui::ScriptedDialogService* dialogs = nullptr;
    std::optional<test::TestTimers> timers{std::in_place};

    void SetUp() override
    {
        host.logOn(erp.folder());
        loadModule();
        synchronise(host.handle());
        auto scripted = std::make_unique<ui::ScriptedDialogService>();
        dialogs = scripted.get();
        ui::setDialogService(std::move(scripted));
    }
    void TearDown() override
    {
        // Before the window goes: no timer of this test may act on it once it is freed.
        timers.reset();
        if (moduleState() != ModuleState::Released)
            releaseModule();
    }

    // A modeless window, as the host opens one, shown and ready for keys.
    TF_RShippingDetails* open()
    {
        ExibirRShippingDetails(false);
        TF_RShippingDetails* form = F_RShippingDetails;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    template<class T>
    static T* child(QObject* form, const char* name)
    {
        T* found = form->findChild<T*>(QLatin1String(name));
        if (!found)
            ADD_FAILURE() << "no " << name;
        return found;
    }
    static void typeInvoice(TF_RShippingDetails* form, const QString& text)
    {
        auto* edit = child<ui::Edit>(form, "edInvoice");
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Keys as the window system delivers them: to whatever control has the window's focus.
    static void typeIntoWindow(QWidget* form, const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(form->windowHandle(), c.toLatin1());
    }
    static void press(TF_RShippingDetails* form, const char* button)
    {
        QTest::mouseClick(child<QWidget>(form, button), Qt::LeftButton);
    }
    // Runs check inside the preview's modal showing, then closes it with Esc.
    void whilePreviewShows(std::function<void(TF_Preview&)> check, bool* ran)
    {
        timers->soon([check, ran] {
            if (!F_Preview || !QTest::qWaitForWindowActive(F_Preview)) {
                ADD_FAILURE() << "no preview came up";
                return;
            }
            TF_Preview* preview = F_Preview;
            check(*preview);
            *ran = true;
            QTest::keyClick(preview, Qt::Key_Escape);
        });
    }
    static report::ReportViewer* viewerOf(TF_Preview& preview)
    {
        return child<report::ReportViewer>(&preview, "ppViewer1");
    }
};

TEST_F(ShippingDetailsWindow, CompaniesListedWithTheSessionCompanySelected)
{
    hostSql(QStringLiteral("BEGIN TALIX.PKG_TALIX.SET_EMPRESA(5); END;"));
    TF_RShippingDetails* form = open();
    auto* list = child<TDBLookupComboBox>(form, "DBLookupComboBox1");
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->itemText(0), QStringLiteral("( 01) Exportadora Café São João Ltda."));
    EXPECT_EQ(list->currentText(), QStringLiteral("( 05) Comércio Exterior Guaxupé & Cia. Ltda."));
    EXPECT_EQ(child<db::Query>(form, "Q_Empresa")->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 5);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(form, "edInvoice"));
}

// With the fonts the window really gets, every control shows the whole of what it holds: the
// captions, the companies and a typed invoice number.
TEST_F(ShippingDetailsWindow, EveryControlShowsWhatItHolds)
{
    TF_RShippingDetails* form = open();
    typeInvoice(form, QStringLiteral("EXP-2024/001"));
    EXPECT_EQ(test::misfits(*form).join(u'\n').toStdString(), "");
    // What the screen shows, for whoever reads the failure.
    if (HasFailure())
        form->grab().save(QDir::temp().filePath(QStringLiteral("talix-report-window.png")));
}

// Enter in the number moves to the company list, and the list shows that it has the focus.
TEST_F(ShippingDetailsWindow, EnterShowsWhereTheFocusWent)
{
    TF_RShippingDetails* form = open();
    auto* list = child<TDBLookupComboBox>(form, "DBLookupComboBox1");
    const QImage unfocused = list->grab().toImage();
    QTest::keyClick(child<QWidget>(form, "edInvoice"), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_NE(list->grab().toImage(), unfocused) << "the focused list looks as it did without the focus";
}

// Modeless windows opened one after the other never lie exactly on top of each other.
TEST_F(ShippingDetailsWindow, ModelessWindowsCascade)
{
    QList<TF_RShippingDetails*> forms;
    for (int i = 0; i < 3; ++i) {
        forms << open();
        QTest::qWait(100); // the window manager's answer to the move
        if (const QScreen* screen = forms.last()->screen()) {
            EXPECT_TRUE(screen->availableGeometry().intersects(forms.last()->frameGeometry()));
        }
    }
    for (int i = 0; i < forms.size(); ++i)
        for (int j = i + 1; j < forms.size(); ++j)
            EXPECT_NE(forms[i]->geometry().topLeft(), forms[j]->geometry().topLeft())
                << "windows " << i + 1 << " and " << j + 1 << " lie on top of each other at "
                << forms[i]->geometry().x() << "," << forms[i]->geometry().y();
}

TEST_F(ShippingDetailsWindow, ChoosingACompanyMovesItsRow)
{
    TF_RShippingDetails* form = open();
    auto* list = child<TDBLookupComboBox>(form, "DBLookupComboBox1");
    list->setFocus();
    // Down in a closed list chooses the next entry, as a clerk's arrow key does.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentText(), QStringLiteral("( 02) Açúcar & Álcool Conceição S.A."));
    EXPECT_EQ(child<db::Query>(form, "Q_Empresa")->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
    // Company 2's own invoice is now found; company 1's is not.
    typeInvoice(form, QStringLiteral("AAC-2024/101"));
    bool ran = false;
    whilePreviewShows([](TF_Preview& preview) { EXPECT_EQ(viewerOf(preview)->pageCount(), 1); }, &ran);
    press(form, "B_Visualiza");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
}

// A session company the user may not see: the first company of the list is shown and used.
TEST_F(ShippingDetailsWindow, SessionCompanyOutsideTheListShowsTheFirst)
{
    hostSql(QStringLiteral("BEGIN TALIX.PKG_TALIX.SET_EMPRESA(9); END;"));
    TF_RShippingDetails* form = open();
    auto* list = child<TDBLookupComboBox>(form, "DBLookupComboBox1");
    EXPECT_EQ(list->currentText(), QStringLiteral("( 01) Exportadora Café São João Ltda."));
    EXPECT_EQ(list->keyValue().toInt(), 1);
}

TEST_F(ShippingDetailsWindow, NoCompanyForTheUserRefusesTheReport)
{
    hostSql(QStringLiteral("delete from talix.usuario_empresa"));
    TF_RShippingDetails* form = open();
    EXPECT_EQ(child<TDBLookupComboBox>(form, "DBLookupComboBox1")->count(), 0);
    typeInvoice(form, QStringLiteral("EXP-2024/001"));
    press(form, "B_Visualiza");
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages()[0].text.startsWith(QStringLiteral("Nenhuma empresa liberada")));
    EXPECT_FALSE(child<db::Query>(form, "Q_RelatorioShippingDetails")->isActive());
}

// The search lists the invoices of the selected company's sales orders; the chosen number
// goes into the edit.
TEST_F(ShippingDetailsWindow, F3SearchesTheSelectedCompanysInvoices)
{
    TF_RShippingDetails* form = open();
    QStringList listed;
    bool ran = false;
    timers->soon([&] {
        QWidget* dialog = F_PesquisaGlobal5;
        ASSERT_TRUE(dialog && QTest::qWaitForWindowActive(dialog));
        auto* rows = child<db::Query>(dialog, "Query");
        for (rows->first(); !rows->eof(); rows->next())
            listed << rows->field(0).asString();
        rows->first();
        ran = true;
        QTest::mouseClick(child<QWidget>(dialog, "B_OK"), Qt::LeftButton);
    });
    QTest::keyClick(child<QWidget>(form, "edInvoice"), Qt::Key_F3);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(listed.contains(QStringLiteral("EXP-2024/001"))) << listed.join(u' ').toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("EXP-2024/006"))) << "another company's sales order";
    EXPECT_FALSE(listed.contains(QStringLiteral("AAC-2024/101")));
    EXPECT_EQ(child<ui::Edit>(form, "edInvoice")->text(), listed.value(0));
}

TEST_F(ShippingDetailsWindow, CancelledSearchLeavesTheNumber)
{
    TF_RShippingDetails* form = open();
    typeInvoice(form, QStringLiteral("EXP-2024/00"));
    bool ran = false;
    timers->soon([&ran] {
        QWidget* dialog = F_PesquisaGlobal5;
        ASSERT_TRUE(dialog && QTest::qWaitForWindowActive(dialog));
        ran = true;
        QTest::mouseClick(child<QWidget>(dialog, "B_Cancela"), Qt::LeftButton);
    });
    press(form, "b_Invoice");
    ASSERT_TRUE(ran);
    EXPECT_EQ(child<ui::Edit>(form, "edInvoice")->text(), QStringLiteral("EXP-2024/00"));
    // The window's focus is on the number, whichever window the platform activates.
    EXPECT_EQ(form->focusWidget(), child<QWidget>(form, "edInvoice"));
}

struct MessageCase {
    const char* name;
    const char* typed;
    const char* focusedBefore; // the control the clerk leaves for the tool bar
    QString message;
    const char* focusedAfter; // where the keys typed after the box must go
    bool reportQueryRan;
};

// Rows print as their names in test listings.
[[maybe_unused]] void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClerkMessages : public ShippingDetailsWindow, public testing::WithParamInterface<MessageCase> {};

TEST_P(ClerkMessages, InformAndStop)
{
    const MessageCase& c = GetParam();
    TF_RShippingDetails* form = open();
    typeInvoice(form, QString::fromUtf8(c.typed));
    child<QWidget>(form, c.focusedBefore)->setFocus();
    press(form, "B_Visualiza");
    ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messageTexts().join(u'|').toStdString();
    const auto& shown = dialogs->messages()[0];
    EXPECT_EQ(shown.text, c.message);
    EXPECT_EQ(shown.icon, ui::MsgIcon::Information);
    EXPECT_EQ(shown.buttons, ui::MsgButtons(ui::MsgButton::Ok));
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(form, c.focusedAfter));
    if (QByteArrayView(c.focusedAfter) == "edInvoice") {
        auto* edit = child<ui::Edit>(form, "edInvoice");
        const QString before = edit->text();
        typeIntoWindow(form, QStringLiteral("QQ"));
        EXPECT_EQ(edit->text(), before + QStringLiteral("QQ")) << "typed keys went nowhere";
    }
    EXPECT_EQ(child<db::Query>(form, "Q_RelatorioShippingDetails")->isActive(), c.reportQueryRan);
    EXPECT_EQ(F_Preview, nullptr);
    // The click guard is free again: a second click answers again.
    press(form, "B_Imprime");
    EXPECT_EQ(dialogs->messages().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Window, ClerkMessages,
    testing::Values(
        MessageCase{"NothingTyped", "", "edInvoice", kMissing, "edInvoice", false},
        MessageCase{"OnlyBlanks", "    ", "edInvoice", kMissing, "edInvoice", false},
        MessageCase{"NothingTypedFromTheCompany", "", "DBLookupComboBox1", kMissing, "edInvoice", false},
        MessageCase{"InvoiceOfAnotherCompany", "AAC-2024/101", "edInvoice", kNotFound, "edInvoice", false},
        MessageCase{"LeadingBlank", " EXP-2024/001", "edInvoice", kNotFound, "edInvoice", false},
        MessageCase{"QuoteAndComment", "EXP-2024/001'--", "edInvoice", kNotFound, "edInvoice", false},
        MessageCase{"NotFoundFromTheCompany", "EXP-2099/999", "DBLookupComboBox1", kNotFound, "edInvoice", false},
        // Found by its billing company, yet its sales order is another company's.
        MessageCase{"BilledForAnotherCompanysOrder", "EXP-2024/006", "edInvoice", kNoData, "edInvoice", true},
        MessageCase{"ContainersWithoutLines", "EXP-2024/007", "edInvoice", kNoData, "edInvoice", true},
        // The focus stays where the clerk left it, even away from the number.
        MessageCase{"NoDataFromTheCompany", "EXP-2024/007", "DBLookupComboBox1", kNoData, "DBLookupComboBox1", true}),
    [](const testing::TestParamInfo<MessageCase>& row) { return row.param.name; });

TEST_F(ShippingDetailsWindow, PreviewPagesThroughThreePagesWithTheCountOnEach)
{
    TF_RShippingDetails* form = open();
    typeInvoice(form, QStringLiteral("EXP-2024/005"));
    bool ran = false;
    whilePreviewShows(
        [](TF_Preview& preview) {
            report::ReportViewer* viewer = viewerOf(preview);
            ASSERT_EQ(viewer->pageCount(), 3);
            for (int page = 1; page <= 3; ++page) {
                EXPECT_EQ(viewer->currentPage(), page);
                const QStringList texts = viewer->report()->page(page - 1)->texts();
                const qsizetype label = texts.indexOf(QStringLiteral("Pag.:"));
                ASSERT_GE(label, 0);
                EXPECT_EQ(texts.value(label + 1), QStringLiteral("3")) << "page " << page;
                EXPECT_TRUE(texts.contains(QStringLiteral("Usuário: EXPORTACAO")));
                QTest::mouseClick(child<QWidget>(&preview, "SpeedButton5"), Qt::LeftButton);
            }
        },
        &ran);
    press(form, "B_Visualiza");
    EXPECT_TRUE(ran);
    EXPECT_EQ(F_Preview, nullptr) << "the preview is released when it closes";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
    // The query stays open for the next click.
    EXPECT_TRUE(child<db::Query>(form, "Q_RelatorioShippingDetails")->isActive());
}

TEST_F(ShippingDetailsWindow, KeysReachTheNumberAfterThePreviewCloses)
{
    TF_RShippingDetails* form = open();
    typeInvoice(form, QStringLiteral("EXP-2024/001"));
    bool ran = false;
    whilePreviewShows([](TF_Preview&) {}, &ran);
    press(form, "B_Visualiza");
    ASSERT_TRUE(ran);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form->windowHandle(), Qt::Key_Backspace);
    EXPECT_EQ(child<ui::Edit>(form, "edInvoice")->text(), QStringLiteral("EXP-2024/"));
}

// "&Imprime" goes to the printer through the printer dialog, which lets the clerk print to a
// file; here the clerk does, and the file is read back.
TEST_F(ShippingDetailsWindow, PrintGoesThroughThePrinterDialog)
{
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "no printer installed (scripts/print-queue starts one)";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    dialogs->answerPrinterDialog(true, [file](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    });
    TF_RShippingDetails* form = open();
    form->report()->report().printOptions().showCancelDialog = false;
    typeInvoice(form, QStringLiteral("EXP-2024/004"));
    press(form, "B_Imprime");
    ASSERT_EQ(dialogs->printerDialogs().size(), 1);
    EXPECT_TRUE(dialogs->printerDialogs()[0].printToFile);
    EXPECT_EQ(F_Preview, nullptr) << "no preview when printing";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("EXP-2024/004"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Total Geral")));
}

struct RefusedPrintCase {
    const char* name;
    bool fromThePreview; // Ctrl+P in the preview, else "&Imprime" in the window
};

[[maybe_unused]] void PrintTo(const RefusedPrintCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedPrint : public ShippingDetailsWindow, public testing::WithParamInterface<RefusedPrintCase> {};

// A queue that takes no jobs: the clerk reads which printer and why, in the window's own
// warning box, never the error dialog's database message.
TEST_P(RefusedPrint, TellsTheClerkThePrinterAndWhy)
{
    test::PrivatePrintQueue queue(QStringLiteral("Refusing"));
    if (!queue.ready())
        GTEST_SKIP() << "no queue of its own for this test (root, CUPS' commands and cups-pdf needed)";
    ASSERT_TRUE(queue.run({QStringLiteral("cupsreject"), QStringLiteral("{queue}")}));
    dialogs->answerPrinterDialog(true, [&queue](QPrinter& printer) { printer.setPrinterName(queue.name()); });
    QStringList errorDialogs;
    timers->once(
        [] {
            const QWidget* error = F_Erro;
            return error && error->isVisible();
        },
        [&errorDialogs] {
            errorDialogs << F_Erro->findChild<QWidget*>(QStringLiteral("Memo1"))->property("plainText").toString();
            F_Erro->close();
        });
    TF_RShippingDetails* form = open();
    form->report()->report().printOptions().showCancelDialog = false;
    typeInvoice(form, QStringLiteral("EXP-2024/004"));
    const QString expected =
        QStringLiteral("A impressora \"%1\" não está aceitando trabalhos: o documento não foi impresso.")
            .arg(queue.name());
    if (GetParam().fromThePreview) {
        bool ran = false;
        whilePreviewShows(
            [&](TF_Preview& preview) {
                QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
                EXPECT_EQ(dialogs->messageTexts(), QStringList{expected});
            },
            &ran);
        press(form, "B_Visualiza");
        EXPECT_TRUE(ran);
    } else {
        press(form, "B_Imprime");
    }
    ASSERT_EQ(dialogs->printerDialogs().size(), 1);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{expected});
    EXPECT_EQ(dialogs->messages().value(0).icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(errorDialogs.isEmpty()) << errorDialogs.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Window, RefusedPrint,
                         testing::Values(RefusedPrintCase{"FromTheWindow", false},
                                         RefusedPrintCase{"FromThePreview", true}),
                         [](const testing::TestParamInfo<RefusedPrintCase>& row) { return row.param.name; });

TEST_F(ShippingDetailsWindow, LogoLoadedOnceAndKeptForLaterRuns)
{
    TF_RShippingDetails* form = open();
    typeInvoice(form, QStringLiteral("EXP-2024/001"));
    report::ReportItem* logo = &form->report()->item(QStringLiteral("ppImage1"));
    bool ran = false;
    whilePreviewShows([](TF_Preview&) {}, &ran);
    press(form, "B_Visualiza");
    ASSERT_TRUE(ran);
    ASSERT_FALSE(logo->picture.isNull());
    const qint64 first = logo->picture.cacheKey();
    // The logo changes on the server: the window keeps the one it loaded.
    hostSql(QStringLiteral("update talix_fis.empresa set logotipo = null"));
    ran = false;
    whilePreviewShows(
        [](TF_Preview& preview) {
            EXPECT_EQ(viewerOf(preview)->report()->page(0)->images().size(), 1u) << "the logo is printed again";
        },
        &ran);
    press(form, "B_Visualiza");
    EXPECT_TRUE(ran);
    EXPECT_EQ(logo->picture.cacheKey(), first);
}

// The company's logo as the server holds it (a null image for none).
QImage serverLogo(int company)
{
    db::Query query;
    query.setDatabaseName(QStringLiteral("Host_Base"));
    query.setSql({QStringLiteral("select logotipo from talix_fis.empresa where codigo_empresa = %1").arg(company)});
    query.open();
    return QImage::fromData(query.fieldByName(QStringLiteral("LOGOTIPO")).asBytes(), "BMP");
}

// One window, documents for several companies in turn: each carries its own company's
// logo, read once per company; a company without one prints none.
TEST_F(ShippingDetailsWindow, EachDocumentCarriesTheLogoOfItsCompany)
{
    struct Run {
        const char* company; // as the list shows it
        int code;
        const char* invoice;
    };
    const Run runs[] = {
        {"( 02) Açúcar & Álcool Conceição S.A.", 2, "AAC-2024/101"},
        {"( 03) Cooperativa Agroindustrial Paraná Verde", 3, "PV-2024/301"},
        {"( 01) Exportadora Café São João Ltda.", 1, "EXP-2024/001"},
        {"( 02) Açúcar & Álcool Conceição S.A.", 2, "AAC-2024/101"},
    };
    std::map<int, QImage> expected;
    for (const Run& run : runs)
        expected[run.code] = serverLogo(run.code);
    ASSERT_FALSE(expected[1].isNull());
    ASSERT_FALSE(expected[2].isNull());
    ASSERT_TRUE(expected[3].isNull()) << "the demo's company 3 has no logo";
    ASSERT_NE(expected[1], expected[2]);

    TF_RShippingDetails* form = open();
    auto* list = child<TDBLookupComboBox>(form, "DBLookupComboBox1");
    const report::ReportItem& logo = form->report()->item(QStringLiteral("ppImage1"));
    std::map<int, qint64> firstLoaded;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.invoice);
        const int index = list->findText(QString::fromUtf8(run.company));
        ASSERT_GE(index, 0);
        list->setCurrentIndex(index);
        emit list->activated(index);
        typeInvoice(form, QString::fromUtf8(run.invoice));
        size_t images = 99;
        bool ran = false;
        whilePreviewShows(
            [&images](TF_Preview& preview) { images = viewerOf(preview)->report()->page(0)->images().size(); }, &ran);
        press(form, "B_Visualiza");
        ASSERT_TRUE(ran);
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(images, expected[run.code].isNull() ? 0u : 1u);
        EXPECT_EQ(logo.picture.convertToFormat(QImage::Format_RGB32),
                  expected[run.code].convertToFormat(QImage::Format_RGB32));
        if (firstLoaded.count(run.code)) {
            EXPECT_EQ(logo.picture.cacheKey(), firstLoaded[run.code]) << "read once per company";
        }
        firstLoaded.emplace(run.code, logo.picture.cacheKey());
    }
}

TEST_F(ShippingDetailsWindow, ClockFarFromTheServerWarnsInsteadOfShowingModally)
{
    hostSql(QStringLiteral("update talix.server_clock set offset_segundos = 86400"));
    bool shown = false;
    timers->once([] { return F_RShippingDetails && F_RShippingDetails->isShowingModal(); },
                 [&shown] {
                     shown = true;
                     F_RShippingDetails->close();
                 });
    ExibirRShippingDetails(true);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{kClock});
    EXPECT_EQ(dialogs->messages().value(0).icon, ui::MsgIcon::Warning);
    EXPECT_FALSE(shown);
    EXPECT_EQ(F_RShippingDetails, nullptr) << "the window is destroyed";
    QApplication::processEvents();
}

TEST_F(ShippingDetailsWindow, ModelessIgnoresTheClock)
{
    hostSql(QStringLiteral("update talix.server_clock set offset_segundos = -86400"));
    TF_RShippingDetails* form = open();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// The module's windows go when it is released; the window pointer must not outlive them,
// or whatever looks at it next (the next call, a test's poll) reads a freed window.
TEST_F(ShippingDetailsWindow, ReleasedModelessWindowLeavesNoPointerBehind)
{
    QPointer<TF_RShippingDetails> form = open();
    ASSERT_EQ(F_RShippingDetails, form.data());
    releaseModule();
    ASSERT_TRUE(form.isNull()) << "the window was not freed with the module";
    EXPECT_EQ(F_RShippingDetails, nullptr);
}

// A closed modeless window goes once its close has returned, with its query and pages; the
// pointer is cleared only when it named that window.
TEST_F(ShippingDetailsWindow, ClosedModelessWindowIsReleasedOnceItsHandlersReturned)
{
    QPointer<TF_RShippingDetails> first = open();
    typeInvoice(first, QStringLiteral("EXP-2024/005"));
    bool previewed = false;
    whilePreviewShows([](TF_Preview&) {}, &previewed);
    press(first, "B_Visualiza");
    ASSERT_TRUE(previewed);
    QPointer<QObject> query = first->findChild<QObject*>(QStringLiteral("Q_RelatorioShippingDetails"));
    ASSERT_FALSE(query.isNull());
    QPointer<TF_RShippingDetails> second = open();
    ASSERT_EQ(F_RShippingDetails, second.data());

    press(first, "B_Sair");
    EXPECT_FALSE(first.isNull()) << "freed inside its own click";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(first.isNull()) << "a closed modeless window stays until the module goes";
    EXPECT_TRUE(query.isNull());
    EXPECT_EQ(F_RShippingDetails, second.data());

    second->close();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(F_RShippingDetails, nullptr);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
}

// Alt with a letter no button of the window claims (the claims change with the language:
// "&Imprime" takes Alt+I, "&Print" does not) types nothing into the invoice box.
TEST_F(ShippingDetailsWindow, AltLettersNoButtonClaimsTypeNothingInAnyLanguage)
{
    TF_RShippingDetails* form = open();
    auto* invoice = child<ui::Edit>(form, "edInvoice");
    for (const int language : {1, 2, 3}) {
        DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
        QSet<QChar> claimed;
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
            if (button->isVisible() && !mnemonic.isEmpty())
                claimed.insert(QChar(mnemonic[0].key()).toLower());
        }
        ASSERT_TRUE(claimed.contains(u's') || claimed.contains(u'x')) << "language " << language << ": no exit key";
        typeInvoice(form, QStringLiteral("EXP-2024/001"));
        ASSERT_EQ(QApplication::focusWidget(), invoice);
        QString pressed;
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            if (claimed.contains(QChar::fromLatin1(letter)))
                continue;
            pressed += QChar::fromLatin1(letter);
            QTest::keyClick(form->windowHandle(), Qt::Key(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
        }
        EXPECT_TRUE(pressed.contains(u'i') == (language == 3))
            << "language " << language << ": " << pressed.toStdString();
        EXPECT_EQ(invoice->text(), QStringLiteral("EXP-2024/001")) << "language " << language;
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
}

TEST_F(ShippingDetailsWindow, ModalCallsEachHaveTheirOwnWindow)
{
    std::vector<TF_RShippingDetails*> seen;
    for (int call = 0; call < 2; ++call) {
        timers->once([] { return F_RShippingDetails && F_RShippingDetails->isShowingModal(); },
                     [&seen] {
                         seen.push_back(F_RShippingDetails);
                         F_RShippingDetails->close();
                     });
        ExibirRShippingDetails(true);
        EXPECT_EQ(F_RShippingDetails, nullptr);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], nullptr);
    EXPECT_NE(seen[1], nullptr);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// A timer whose window never came must die with its test, not act in the next one.
TEST(WindowTestTimers, PendingTimersNeverRunAfterTheirTestEnds)
{
    bool ready = false;
    int endedRan = 0;
    int aliveRan = 0;
    test::TestTimers alive;
    {
        test::TestTimers ended;
        ended.once([&ready] { return ready; }, [&endedRan] { ++endedRan; });
        ended.soon([&endedRan] { ++endedRan; });
    }
    // Armed after the ended ones, so they come due no earlier.
    alive.once([&ready] { return ready; }, [&aliveRan] { ++aliveRan; });
    alive.soon([&aliveRan] { ++aliveRan; });
    ready = true;
    QDeadlineTimer limit(10000);
    while (aliveRan < 2 && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(aliveRan, 2) << "the loop never gave the timers a turn";
    EXPECT_EQ(endedRan, 0);
}

struct ClockCase {
    const char* name;
    qint64 serverAheadMs;
    bool tooFar;
};

// Rows print as their names in test listings.
[[maybe_unused]] void PrintTo(const ClockCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClockBounds : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockBounds, ThreeHoursEitherWay)
{
    const QDateTime local(QDate(2024, 3, 5), QTime(10, 0));
    EXPECT_EQ(clocksTooFarApart(local.addMSecs(GetParam().serverAheadMs), local), GetParam().tooFar);
}

INSTANTIATE_TEST_SUITE_P(Window, ClockBounds,
                         testing::Values(ClockCase{"Same", 0, false},
                                         ClockCase{"ExactlyThreeHoursAhead", 10800000, false},
                                         ClockCase{"ExactlyThreeHoursBehind", -10800000, false},
                                         ClockCase{"OneSecondMoreAhead", 10801000, true},
                                         ClockCase{"OneSecondMoreBehind", -10801000, true},
                                         ClockCase{"ADayAhead", 86400000, true}),
                         [](const testing::TestParamInfo<ClockCase>& row) { return row.param.name; });

} // namespace
