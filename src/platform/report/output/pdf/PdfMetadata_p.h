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

// The document's outline, written as its entries come, in document order: an entry is
// written once the next one shows where it ends, so only the entries that may still take
// children are kept (one per depth), however long the document.
class PdfOutline {
public:
    // An entry of depth `level` (it belongs to the last entry before it that is less deep)
    // pointing at (x, y), PDF points from the bottom-left corner of page object `page`.
    void add(PdfFile& file, int page, double x, double y, int level, const QString& title);
    // Writes what is left; the object number of the outline's root, or 0 without entries.
    int finish(PdfFile& file);

private:
    struct Node {
        int object = 0;
        int level = -1; // the root's is below every entry's
        int parent = 0; // object numbers; 0: none
        int prev = 0, next = 0, first = 0, last = 0;
        int descendants = 0;
        int page = 0;
        double x = 0, y = 0;
        QString title;
    };
    void write(PdfFile& file, const Node& node) const;

    std::vector<Node> m_open; // the root, then the last entry of each depth below it
};

// "D:20240305143000-03'00'"
QByteArray pdfDate(const QDateTime& when);
// The information dictionary's body, "<< /Title ... >>".
QByteArray infoDictionary(const PdfMetadata& metadata);
// The XMP packet of the metadata stream, UTF-8.
QByteArray xmpPacket(const PdfMetadata& metadata);
} // namespace talix::report
