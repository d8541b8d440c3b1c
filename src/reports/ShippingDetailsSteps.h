#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>

namespace talix::db {
class Query;
}
namespace talix::report {
class Report;
}

// The steps of the Shipping Details report that the window and the batch program share,
// so both find the same invoice, open the same query and print the same document.
namespace ShippingDetails {

// What the clerk is told; each text ends with a blank, as the ERP's messages do.
QString invoiceMissingMessage();  // nothing but blanks typed
QString invoiceNotFoundMessage(); // no invoice with that number billed by the company
QString noDataMessage();          // the report query returned no row
// The user may see no company at all: searching or printing would run without one.
QString noCompanyMessage();
// The company list shows no company (the one shown is no longer allowed): the clerk picks one.
QString companyMissingMessage();

// Whether text holds nothing but blanks (control characters count as blanks).
bool isBlank(QStringView text);

// The invoice search of the selected company, for the global search dialog.
QString invoiceSearchSql(const QString& companyCode);

// A company code as statements and searches carry it ("1", not "1.0").
QString codeText(const QVariant& code);

// The identifier of the invoice numbered `typed` (as typed, blanks included) and billed by
// the company, as text; empty when there is none. Database errors propagate.
QString findInvoice(const QString& typed, const QString& companyCode);

// Closes the report query, binds the company and the invoice identifier as floats and
// opens it again. Throws std::invalid_argument when invoiceId is no number.
void openReportQuery(talix::db::Query& query, double companyCode, const QString& invoiceId);

// The logos of the companies documents were printed for, each read from the server once
// (a company without one, or whose logo cannot be read, keeps none).
class CompanyLogos {
public:
    const QImage& of(const QString& companyCode);

private:
    std::map<QString, QImage> m_loaded;
};

// The report's before-print step: the user name in the footer and as the document's author,
// and the logo of the company
// the document is for (none when it has none), read once per company through `logos`.
void beforePrint(talix::report::Report& report, const QString& companyCode, CompanyLogos& logos);

} // namespace ShippingDetails
