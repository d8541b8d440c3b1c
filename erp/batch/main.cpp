// shipping-details: the Shipping Details document of one invoice, as PDF and/or PNG pages,
// from the command line. Exit codes: 0 written, 1 refused or failed (the reason on standard
// error), 2 wrong usage.

#include "ShippingDetailsBatch.h"

#include "ModuleObjects.h"
#include "deployment/DeploymentRoute.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

namespace {

// Prints the problem, a blank line and the full help on standard error, and returns 2 so that
// wrong usage is told apart from a refused or failed run, which ends with 1.
int usage(const QCommandLineParser& parser, const QString& problem)
{
    std::fprintf(stderr, "shipping-details: %s\n\n%s", qPrintable(problem), qPrintable(parser.helpText()));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // A batch run never shows a window, display or not.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The clock is started before QApplication is built, so the "application" phase counts the
    // toolkit's own start-up; phase() logs nothing until the clock has started.
    ShippingDetailsBatch::startPhases();
    QApplication app(argc, argv);
    ShippingDetailsBatch::phase("application");
    QApplication::setApplicationName(QStringLiteral("shipping-details"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the Shipping Details document of one invoice."));
    parser.addHelpOption();
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company code."),
                                     QStringLiteral("code"));
    const QCommandLineOption invoice(QStringLiteral("invoice"), QStringLiteral("Invoice number, as typed."),
                                     QStringLiteral("number"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("PDF file to write."), QStringLiteral("file"));
    const QCommandLineOption pngDir(QStringLiteral("png-dir"), QStringLiteral("Folder for one PNG per page."),
                                    QStringLiteral("dir"));
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("ERP database folder (default: the file TALIX_SETTINGS names, else (installed) "
                       "%1, else deployment.ini beside this program, else (not installed) "
                       "the demo database %2).")
            .arg(talix::deployment::systemSettingsFile(), talix::deployment::demoErpFolder()),
        QStringLiteral("dir"));
    parser.addOptions({company, invoice, pdf, pngDir, db});
    // parse() reports a bad option instead of ending the program, so every usage problem goes
    // through usage() and ends with code 2.
    if (!parser.parse(QApplication::arguments()))
        return usage(parser, parser.errorText());
    // The help option is only recorded by parse(), so it is answered here: on standard output with
    // code 0, not as an error.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(parser, QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    // The checks run in a fixed order and the first one that fails is the one reported; the
    // empty-name check only runs once at least one output was asked for.
    if (!parser.isSet(company) || !parser.isSet(invoice))
        return usage(parser, QStringLiteral("--company and --invoice are required"));
    if (!parser.isSet(pdf) && !parser.isSet(pngDir))
        return usage(parser, QStringLiteral("say where the document goes: --pdf FILE and/or --png-dir DIR"));
    // An empty name would write nothing, yet the run would end as if it had.
    for (const QCommandLineOption* target : {&pdf, &pngDir})
        if (parser.isSet(*target) && parser.value(*target).isEmpty())
            return usage(parser, QStringLiteral("--%1 needs a name, not an empty one").arg(target->names().first()));

    ShippingDetailsBatch::Options options;
    bool isNumber = false;
    // toInt accepts only a whole decimal number within int's range: "--company 7" gives 7, while
    // "--company 7a" or "--company abc" goes to usage.
    options.company = parser.value(company).toInt(&isNumber);
    if (!isNumber)
        return usage(parser, QStringLiteral("--company takes a company code, not \"%1\"").arg(parser.value(company)));
    options.invoice = parser.value(invoice);
    options.pdfFile = parser.value(pdf);
    options.pngFolder = parser.value(pngDir);
    // An unset --db yields an empty value, which Options takes as the default folder rule; only an
    // empty value given explicitly is refused.
    options.erpFolder = parser.value(db);
    if (parser.isSet(db) && options.erpFolder.isEmpty())
        return usage(parser, QStringLiteral("--db needs a folder, not an empty name"));

    int status = 0;
    try {
        QStringList written;
        // The written lines are printed only after run() returns, so a run that throws prints
        // nothing on standard output.
        ShippingDetailsBatch(options).run(written);
        for (const QString& line : written)
            std::printf("%s\n", qPrintable(line));
    } catch (const std::exception& e) {
        // Refusal derives from std::runtime_error, so its text is printed here as it stands, after
        // the program name.
        std::fprintf(stderr, "shipping-details: %s\n", e.what());
        status = 1;
    }
    // The module is released only when its state shows it was loaded; a run refused before
    // connecting, such as one with a blank invoice, never loaded it.
    if (moduleState() == ModuleState::Loaded || moduleState() == ModuleState::Synchronised)
        releaseModule();
    ShippingDetailsBatch::phase("released");
    return status;
}
