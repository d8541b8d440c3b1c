#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class QIODevice;

namespace talix::report {

struct PdfMetadata;

// The objects of a PDF file as they are written: object numbers handed out first and
// written in any order, the cross-reference table and trailer at the end. Output is
// buffered and written in large pieces.
class PdfFile {
public:
    explicit PdfFile(QIODevice* device); // open for writing; must outlive this

    void writeHeader();
    int allocate(); // a new object number
    void writeObject(int number, const QByteArray& body);
    void writeStream(int number, const QByteArray& dictionary, const QByteArray& data);
    static QByteArray ref(int number); // "12 0 R"
    // The page tree under `pagesObject`, the catalog (with the outline whose root is
    // `outlineRoot`, 0 for none), the document information and metadata, and the
    // cross-reference table.
    void writeTrailer(int pagesObject, const std::vector<int>& pages, const PdfMetadata& metadata, int outlineRoot);
    void flush();
    bool failed() const { return m_failed; }

private:
    void write(const QByteArray& data);
    void flushIfFull(bool all);
    void beginObject(int number);

    QIODevice* m_device;
    QByteArray m_out;
    qint64 m_written = 0;
    std::vector<qint64> m_objects{0}; // object number -> file offset
    bool m_failed = false;
};

} // namespace talix::report
