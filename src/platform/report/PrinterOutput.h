#pragma once

#include "ReportExport.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace talix::report {

class RenderedReport;

// The progress of a print job, shown while pages go to the printer. cancelled() is asked
// after every page.
class TALIXREPORT_EXPORT PrintProgress {
public:
    virtual ~PrintProgress();
    virtual void setPage(int page, int pageCount) = 0; // 1-based page just sent
    virtual bool cancelled() = 0;
};

struct PrintOptions {
    bool showPrintDialog = true;  // let the user choose printer, pages and copies first
    bool showCancelDialog = true; // show progress with a cancel button while printing
    QString printerName;          // empty: the system's default printer
    QWidget* parent = nullptr;    // parent of the dialogs
    // Replace the Qt dialogs (tests, the application's dialog service). printDialog returns
    // false when the user cancels; cancelDialog makes the progress shown while printing.
    std::function<bool(QPrinter& printer, int pageCount)> printDialog;
    std::function<std::unique_ptr<PrintProgress>(int pageCount)> cancelDialog;
};

// Sends the report to a printer. Returns false when the user cancelled the print dialog.
// Throws PrintError, whose message names the printer and the reason, when no printer is
// installed, the named printer does not exist, the queue refuses jobs or is stopped, the
// print system did not take the finished job, or the user cancelled while printing (a
// queue that spools whole jobs, as CUPS does through Qt, still prints the pages sent
// before the cancel, and the message says how many).
TALIXREPORT_EXPORT bool printReport(RenderedReport& report, const PrintOptions& options);

} // namespace talix::report
