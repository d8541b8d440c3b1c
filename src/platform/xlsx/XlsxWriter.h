#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace talix::xlsx {

// Writes one .xlsx workbook. Cells go to the current sheet; rows and columns count from
// 0. The workbook is built in a temporary file in the target's folder and renamed over the
// target by save(), so a failure at any point leaves an existing file as it was; a writer
// destroyed without save() leaves nothing behind.
//
// In constant-memory mode (the default) each row is flushed to disk when the next one
// starts, so memory does not grow with the row count: write rows in ascending order.
// Cells written to an earlier row are then refused with XlsxError.
class XlsxWriter {
public:
    struct Options {
        bool constantMemory = true;
    };

    // Throws XlsxError when the folder does not exist or cannot be written, or when the
    // target is a folder or a write-protected file.
    explicit XlsxWriter(const QString& fileName);
    XlsxWriter(const QString& fileName, Options options);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    const QString& fileName() const { return m_fileName; }

    // Starts a new sheet; the cells that follow go to it. The name is at most 31
    // characters, none of []:*?/\ (XlsxError otherwise).
    void addSheet(const QString& name);

    // Infinities and NaN, which a cell cannot hold as numbers, are written as their text.
    void writeNumber(int row, int column, double value);
    void writeInteger(int row, int column, qint64 value);
    // Shown as "dd/mm/yyyy", or "dd/mm/yyyy hh:mm:ss" when it has a time of day. Dates
    // the format cannot hold (before 1900, invalid) are written as their text.
    void writeDateTime(int row, int column, const QDateTime& value);
    void writeText(int row, int column, const QString& text);
    // Width in characters of the default font, as the spreadsheet program counts it. A
    // column not set so is made as wide as its widest cell (80 characters at most) when
    // its sheet is done.
    void setColumnWidth(int column, double width);

    // Writes the workbook and puts it in place of the target. Throws XlsxError naming the
    // file (disk full, folder removed meanwhile...); the target is then untouched.
    void save();

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_fileName;
};

} // namespace talix::xlsx
