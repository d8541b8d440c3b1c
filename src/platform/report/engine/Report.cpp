#include "Report.h"

#include "DataSource.h"
#include "LayoutReader.h"
#include "RenderedReport.h"
#include "ReportError.h"
#include "ReportViewer.h"
#include "data/RememberedRows_p.h"
#include "engine/PageStream_p.h"
#include "engine/ReportEngine_p.h"
#include "engine/ReportLogging_p.h"
#include "engine/RunState_p.h"
#include "output/pdf/PdfPages_p.h"

#include <QDateTime>

namespace talix::report {

Q_LOGGING_CATEGORY(lcReport, "talix.report")

namespace {
// The rows of the first pages that a report shown on the screen lays out from memory.
constexpr int kRememberedPages = 3;
constexpr size_t kRememberedRowsMax = 10000;
} // namespace

// What every run starts from.
struct Report::Run {
    std::shared_ptr<RunState> state;
    std::shared_ptr<const ReportLayout> layout;
    std::shared_ptr<PageResources> resources;
    ReportEngine::Options options;
};

Report::Report(ReportLayout layout)
    : m_layout(std::move(layout))
{
}

std::unique_ptr<Report> Report::fromJson(const QJsonObject& json, const QString& origin)
{
    return std::make_unique<Report>(readLayout(json, origin));
}

Report::~Report() = default;

ReportItem* Report::item(const QString& name)
{
    ReportItem* found = m_layout.item(name);
    if (!found)
        qCWarning(lcReport) << "report" << m_layout.name << "has no item named" << name;
    return found;
}

void Report::setDataSource(DataSource* source)
{
    m_source = source;
    m_sharedSource.reset();
}

void Report::setDataSource(std::shared_ptr<DataSource> source)
{
    m_source = source.get();
    m_sharedSource = std::move(source);
}

void Report::cancel()
{
    if (m_cancel)
        *m_cancel = true;
}
void Report::setViewer(ReportViewer* viewer)
{
    m_viewer = viewer;
}
ReportViewer* Report::viewer() const
{
    return m_viewer;
}

std::shared_ptr<RenderedReport> Report::generate()
{
    return run(false);
}
std::shared_ptr<RenderedReport> Report::generateForScreen()
{
    return run(true);
}

Report::Run Report::startRun()
{
    const QString who = m_layout.origin.isEmpty() ? m_layout.name : m_layout.origin;
    if (!m_source)
        throw ReportError(QStringLiteral("%1: the report has no data source").arg(who));
    // Each run has its own cancel flag: a later run, or a cancel meant for it, never stops
    // an earlier run whose pages a viewer still lays out.
    Run run;
    run.state = std::make_shared<RunState>();
    run.state->source = m_source;
    run.state->sharedSource = m_sharedSource;
    run.state->sourceLifetime = m_source->lifetime();
    run.state->reportName = who;
    m_cancel = std::shared_ptr<std::atomic<bool>>(run.state, &run.state->cancel);
    if (m_beforePrint)
        m_beforePrint();
    run.state->checkSource();
    // The run works on its own copy: what the handler set is in, later changes are not.
    run.layout = std::make_shared<const ReportLayout>(m_layout);
    // A counting pass measures with the same fonts as the pass that adds pages.
    run.resources = std::make_shared<PageResources>();
    run.options.now = QDateTime::currentDateTime();
    run.options.cancel = &run.state->cancel;
    return run;
}

std::shared_ptr<RenderedReport> Report::run(bool lazy)
{
    Run run = startRun();
    ReportEngine::Options options = run.options;
    std::unique_ptr<RememberedRows> remembered;
    if (lazy) {
        // The viewer shows the page count with the first page: a counting pass first, which
        // makes every break decision and only counts pages. It keeps the rows of the first
        // pages, which are then laid out without reading the source again.
        remembered = std::make_unique<RememberedRows>(*run.state->source, kRememberedRowsMax);
        ReportEngine::Options counting = options;
        counting.buildPages = false;
        ReportEngine counter(run.layout, *remembered, run.resources, counting);
        counter.start();
        while (counter.step())
            if (counter.pagesStarted() > kRememberedPages)
                remembered->stop();
        if (counter.cancelled())
            return nullptr;
        options.pageCount = counter.pagesStarted();
    } else {
        // Printer and PDF receive the report complete: one pass over the rows, with the
        // page count filled in where it is printed once the last page is done.
        options.pageCountLater = true;
    }

    std::shared_ptr<RenderedReport> report(new RenderedReport());
    report->m_pageCount = options.pageCount;
    report->m_pageSize = QSizeF(run.layout->page.paperWidth(), run.layout->page.paperHeight());
    report->m_documentName = run.layout->documentName;
    report->m_resources = run.resources;
    report->m_run = run.state;
    if (remembered) {
        remembered->replay();
        report->m_rows = std::move(remembered);
    }
    report->m_engine = std::make_unique<ReportEngine>(run.layout, report->m_rows ? *report->m_rows : *run.state->source,
                                                      report->m_resources, options);
    report->m_engine->start();
    report->m_info = report->m_engine->documentInfo();
    if (lazy)
        return report;

    // The pages, to the end.
    int reported = 0;
    while (report->m_engine) {
        report->pull(report->laidOutPages() + 1);
        if (m_progress)
            for (; reported < report->laidOutPages(); ++reported)
                m_progress(reported + 1);
        if (run.state->cancel)
            return nullptr;
    }
    return report;
}

bool Report::writePdfFile()
{
    // Straight to the file, page by page: a long report never has all its pages in memory.
    // The page count, known only at the end, is drawn on every page from one place in the
    // file written last.
    Run run = startRun();
    run.options.pageCountLater = true;
    run.options.deferPageCount = true;
    run.resources->keepPagesInArena = false;
    auto engine = std::make_unique<ReportEngine>(run.layout, *run.state->source, run.resources, run.options);
    engine->start();
    const DocumentInfo info = engine->documentInfo();
    PageStream stream(run.state, run.resources, std::move(engine), m_progress);
    const bool written = writePdfPages({stream, QSizeF(run.layout->page.paperWidth(), run.layout->page.paperHeight()),
                                        run.layout->documentName, info, [&] { return stream.pageCount(); },
                                        [&] { return stream.takeDeferredParts(); }},
                                       m_pdfFileName, m_pdfOptions);
    return written && !stream.cancelled();
}

bool Report::print()
{
    switch (m_device) {
    case Device::Screen: {
        if (!m_viewer)
            throw ReportError(QStringLiteral("%1: no viewer to show the report in").arg(m_layout.name));
        auto report = generateForScreen();
        if (!report)
            return false;
        m_viewer->setPrintOptions(m_printOptions);
        m_viewer->setReport(std::move(report));
        return true;
    }
    case Device::Printer: {
        auto report = generate();
        return report && printReport(*report, m_printOptions);
    }
    case Device::PdfFile: {
        if (m_pdfFileName.isEmpty())
            throw ReportError(QStringLiteral("%1: no PDF file name").arg(m_layout.name));
        return writePdfFile();
    }
    }
    return false;
}

} // namespace talix::report
