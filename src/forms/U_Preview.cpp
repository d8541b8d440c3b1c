#include "U_Preview.h"

#include "NumEdit.h"
#include "TppReport.h"

#include "ui/ComponentKinds.h"
#include "ui/DialogService.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/SpeedButton.h"

#include "report/Report.h"
#include "report/ReportError.h"

#include "text/NumberFormat.h"

#include <QPalette>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <stdexcept>

TF_Preview* F_Preview = nullptr;

// --- the viewer control ---

TppViewer::TppViewer(QWidget* parent)
    : talix::ui::Control<talix::report::ReportViewer>(parent)
{
    registerEvent("OnPageChange", &OnPageChange);
    registerEvent("OnStatusChange", &OnStatusChange);
    // The page area is moved through the page box's keys; a click into it must not take
    // the focus from the box.
    setFocusPolicy(Qt::NoFocus);
    scrollArea()->setFocusPolicy(Qt::NoFocus);
    scrollArea()->viewport()->setFocusPolicy(Qt::NoFocus);
    connect(this, &ReportViewer::pageChanged, this, [this] { talix::ui::fireEvent(OnPageChange, this); });
    connect(this, &ReportViewer::statusChanged, this, [this] { talix::ui::fireEvent(OnStatusChange, this); });
}

namespace {

using talix::ui::LoadContext;
using ZoomMode = talix::report::ReportViewer::ZoomMode;

talix::ui::ComponentKind viewerKind()
{
    talix::ui::ComponentKind kind;
    kind.name = QStringLiteral("ReportViewer");
    kind.base = QStringLiteral("Control");
    kind.create = [](QObject* parent, LoadContext& ctx) -> QObject* {
        auto* container = qobject_cast<QWidget*>(parent);
        if (!container)
            ctx.fail(QStringLiteral("a control needs a control or the form as its parent"));
        return new TppViewer(container);
    };
    kind.on<TppViewer>(QStringLiteral("borderStyle"),
                       [](TppViewer& v, const QJsonValue& value, LoadContext& ctx) {
                           v.scrollArea()->setFrameShape(ctx.toEnum<QFrame::Shape>(
                               value, {{"none", QFrame::NoFrame}, {"single", QFrame::StyledPanel}}));
                       })
        .on<TppViewer>(QStringLiteral("backgroundColor"),
                       [](TppViewer& v, const QJsonValue& value, LoadContext& ctx) {
                           // The page area fills the space around the page with the dark role.
                           QPalette p = v.palette();
                           p.setColor(QPalette::Dark, ctx.toColor(value));
                           v.setPalette(p);
                       })
        .on<TppViewer>(QStringLiteral("pageColor"),
                       [](TppViewer&, const QJsonValue& value, LoadContext& ctx) {
                           // A page is paper: white on every theme, whatever system colour the design named.
                           ctx.toColor(value);
                       })
        .on<TppViewer>(QStringLiteral("deadSpace"),
                       [](TppViewer& v, const QJsonValue& value, LoadContext& ctx) {
                           const int pixels = ctx.toInt(value);
                           if (pixels < 0)
                               ctx.fail(QStringLiteral("the space around the page cannot be negative"));
                           v.setDeadSpace(pixels);
                       })
        // Before the zoom setting: a percentage also switches the viewer to percentages.
        .on<TppViewer>(QStringLiteral("zoomPercentage"),
                       [](TppViewer& v, const QJsonValue& value, LoadContext& ctx) {
                           const int percent = ctx.toInt(value);
                           if (percent < 5 || percent > 1000)
                               ctx.fail(QStringLiteral("the zoom runs from 5 to 1000 percent"));
                           const ZoomMode mode = v.zoomMode();
                           v.setZoomPercentage(percent);
                           v.setZoomMode(mode);
                       })
        .on<TppViewer>(QStringLiteral("zoomSetting"), [](TppViewer& v, const QJsonValue& value, LoadContext& ctx) {
            v.setZoomMode(ctx.toEnum<ZoomMode>(value, {{"pageWidth", ZoomMode::PageWidth},
                                                       {"wholePage", ZoomMode::WholePage},
                                                       {"percentage", ZoomMode::Percentage}}));
        });
    return kind;
}

const talix::ui::ComponentKindRegistration registration(viewerKind());

// What each entry of the zoom list does to the viewer.
struct ZoomChoice {
    const char16_t* text;
    ZoomMode mode;
    int percent; // for ZoomMode::Percentage
};

constexpr ZoomChoice zoomChoices[] = {
    {u"Largura da Página", ZoomMode::PageWidth, 0},
    {u"Página Inteira", ZoomMode::WholePage, 0},
    {u"Tamanho Normal", ZoomMode::Percentage, 100},
    {u"10%", ZoomMode::Percentage, 10},
    {u"25%", ZoomMode::Percentage, 25},
    {u"50%", ZoomMode::Percentage, 50},
    {u"75%", ZoomMode::Percentage, 75},
    {u"100%", ZoomMode::Percentage, 100},
    {u"150%", ZoomMode::Percentage, 150},
};

// The page box's value as the system's integer conversion sees it: written with the
// default number text first, so a fraction ("2,5") is refused rather than truncated.
int pageNumberOf(double value)
{
    const QString text = talix::text::floatToStr(value);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return page;
}

} // namespace

// --- the window ---

TF_Preview::TF_Preview(QWidget* parent)
    : talix::ui::Form(parent)
{
    bindField(B_Sair, QStringLiteral("B_Sair"));
    bindField(B_Imprime, QStringLiteral("B_Imprime"));
    bindField(NumEdit1, QStringLiteral("NumEdit1"));
    bindField(AdrockComboBox1, QStringLiteral("AdrockComboBox1"));
    bindField(ppViewer1, QStringLiteral("ppViewer1"));
    bindField(L_Status, QStringLiteral("L_Status"));
}

void TF_Preview::Execute(talix::report::Report& report)
{
    m_report = &report;
    report.setViewer(ppViewer1);
    QPointer<TF_Preview> self(this);
    // The pages of a screen run read the caller's data as they are shown: drop them
    // before the caller may close that data.
    auto detach = qScopeGuard([self] {
        if (!self)
            return;
        self->m_report = nullptr;
        self->ppViewer1->setReport(nullptr);
    });
    showModal();
}

void TF_Preview::FormShow(QObject*)
{
    Executed = false;
    AdrockComboBox1->setItemIndex(0);
    // Every showing starts in the page box, whichever control had the focus when the
    // window last closed: entering it runs the report.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::SpeedButton3Click(QObject*)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject*)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject*)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject*)
{
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick(QObject*)
{
    talix::report::PrintOptions options = ppViewer1->printOptions();
    if (!options.printDialog) {
        // The printer choice goes through the dialog service, as every dialog does.
        options.printDialog = [](QPrinter& printer, int pageCount) {
            talix::ui::PrintDialogOptions choice;
            choice.pageNumbers = true;
            choice.minPage = 1;
            choice.maxPage = pageCount;
            return talix::ui::dialogs().printerDialog(printer, choice);
        };
        ppViewer1->setPrintOptions(options);
    }
    try {
        ppViewer1->print();
    } catch (const talix::report::PrintError& failure) {
        tellPrintFailure(failure);
    }
}

void TF_Preview::Imprime1Click(QObject*)
{
    B_Imprime->click();
}

void TF_Preview::B_SairClick(QObject*)
{
    close();
}

void TF_Preview::Sair1Click(QObject*)
{
    B_Sair->click();
}

void TF_Preview::Irparapgina1Click(QObject*)
{
    setActiveControl(NumEdit1);
}

void TF_Preview::Zoom1Click(QObject*)
{
    setActiveControl(AdrockComboBox1);
}

void TF_Preview::ppViewer1StatusChange(QObject*)
{
    L_Status->setCaption(ppViewer1->statusText());
}

void TF_Preview::ppViewer1PageChange(QObject*)
{
    NumEdit1->setValue(ppViewer1->currentPage());
}

void TF_Preview::NumEdit1Enter(QObject*)
{
    if (Executed || !m_report)
        return;
    m_report->print();
    Executed = true;
}

void TF_Preview::NumEdit1Exit(QObject*)
{
    ppViewer1->gotoPage(pageNumberOf(NumEdit1->value()));
}

void TF_Preview::NumEdit1KeyDown(QObject* sender, talix::ui::KeyDownArgs* key)
{
    // The box still gets every key: the handler only moves the viewer.
    QScrollBar* vertical = ppViewer1->verticalScrollBar();
    QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    // The last position of the vertical bar shows the page's bottom edge; Qt's maximum is
    // already the content height less the visible height.
    const auto bottom = [vertical] { return vertical->maximum(); };
    const Qt::KeyboardModifiers held = key->shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool onlyCtrl = held == Qt::ControlModifier;

    switch (key->key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(sender);
        break;
    case Qt::Key_PageUp:
        if (vertical->value() == 0) {
            ppViewer1->priorPage();
            vertical->setValue(bottom());
        } else {
            vertical->setValue(vertical->value() - 10 * vertical->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        if (vertical->value() == bottom()) {
            ppViewer1->nextPage();
            vertical->setValue(0);
        } else {
            vertical->setValue(vertical->value() + 10 * vertical->singleStep());
        }
        break;
    case Qt::Key_Home:
        if (onlyCtrl)
            ppViewer1->firstPage();
        else
            vertical->setValue(0);
        break;
    case Qt::Key_End:
        if (onlyCtrl)
            ppViewer1->lastPage();
        else
            vertical->setValue(bottom());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        break;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    default:
        break;
    }
}

void TF_Preview::AdrockComboBox1Change(QObject*)
{
    const QString chosen = AdrockComboBox1->text();
    for (const ZoomChoice& choice : zoomChoices) {
        if (chosen != QStringView(choice.text))
            continue;
        if (choice.mode == ZoomMode::Percentage)
            ppViewer1->setZoomPercentage(choice.percent);
        else
            ppViewer1->setZoomMode(choice.mode);
        break;
    }
    setActiveControl(NumEdit1);
}
