#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// One run of the Shipping Details report without a window: logs on to an ERP database
// as the module does when it connects by itself, checks the company against the user's
// list, finds the invoice as the window does and writes the document.
class ShippingDetailsBatch {
public:
    struct Options {
        QString erpFolder; // holds the ERP database and its deployment.ini; empty: the rule's choice
        int company = 0;
        QString invoice;   // as typed: blanks count
        QString pdfFile;   // empty: no PDF
        QString pngFolder; // empty: no pictures; one PNG per page otherwise
    };

    // A failure the user can mend (unknown company or invoice, no rows, no database):
    // what() is the text to show.
    class Refusal : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit ShippingDetailsBatch(Options options);

    // Writes what the options ask for; lines describing each file written go to `written`.
    // Throws Refusal, or the engine's and database's errors.
    void run(QStringList& written);

    // Where a run's time goes: with the logging category "talix.batch.phases" on
    // (QT_LOGGING_RULES="talix.batch.phases.info=true"), each step, as it ends, says so with
    // the milliseconds since the program started its main function ("phase module 18.2").
    static void startPhases();
    static void phase(const char* step);

private:
    void connect();
    void checkCompany();

    Options m_options;
};
