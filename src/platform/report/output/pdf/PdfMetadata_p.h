#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace talix::report {

class PdfFile;

// What a PDF file says of itself, in its information dictionary and its XMP metadata.
struct PdfMetadata {
    QString title;
    QString subject;
    QString author;
    QString keywords;
    QString creator;  // the program that made the document
    QString producer; // the writer that made the file
    QDateTime created;
};

// An entry of the document's outline, in document order.
struct PdfOutlineEntry {
    int page = 0; // 0-based
    double x = 0; // where it points, PDF points from the bottom-left corner
    double y = 0;
    int level = 0; // depth: an entry belongs to the last one before it that is less deep
    QString title;
};

// "D:20240305143000-03'00'"
QByteArray pdfDate(const QDateTime& when);
// The information dictionary's body, "<< /Title ... >>".
QByteArray infoDictionary(const PdfMetadata& metadata);
// The XMP packet of the metadata stream, UTF-8.
QByteArray xmpPacket(const PdfMetadata& metadata);
// Writes the outline's objects; the object number of its root, or 0 when there are no
// entries. `pages` are the page objects, by page index.
int writeOutline(PdfFile& file, const std::vector<PdfOutlineEntry>& entries, const std::vector<int>& pages);

} // namespace talix::report
