#pragma once

#include "ui/Component.h"
#include "ui/Event.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace talix::report {
class PrintError;
class Report;
struct ReportItem;
} // namespace talix::report
class TppDBPipeline;

// A banded report held by a window (kind "Report"): its layout comes from the form
// resource, its rows from a DBPipeline, and OnBeforePrint runs at the start of every run
// (captions set there appear in that run). The printer dialog goes through the
// application's dialog service.
class TppReport : public QObject, public talix::ui::Component {
    Q_OBJECT
public:
    explicit TppReport(QObject* parent = nullptr);
    ~TppReport() override;

    talix::ui::NotifyEvent OnBeforePrint;

    talix::report::Report& report() { return *m_report; }
    // The layout's item of that name (ignoring case), or ReportError naming report and item.
    talix::report::ReportItem& item(const QString& name);

    TppDBPipeline* dataPipeline() const;
    void setDataPipeline(TppDBPipeline* pipeline); // not owned

    // Runs the report to its device with the rows of its pipeline. False when the user
    // cancelled the printer dialog. A print that did not go out (no printer, a queue that
    // refuses, a cancelled job) is told to the clerk and ends silently (tellPrintFailure).
    // Throws ReportError (no pipeline, unknown field, ...) and whatever OnBeforePrint or the
    // rows' query throw.
    bool print();

private:
    std::unique_ptr<talix::report::Report> m_report;
    QPointer<TppDBPipeline> m_pipeline;
};

// A warning box with the printer and the reason, then the silent abort: a failed print is
// the clerk's to read, not a database error for the error dialog.
[[noreturn]] void tellPrintFailure(const talix::report::PrintError& failure);
