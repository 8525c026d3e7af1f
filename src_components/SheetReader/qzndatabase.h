// Reads the sheets of an Excel workbook (.xls or .xlsx) as query results:
// Open with a connection string naming the file ("... Data Source=<path>;
// ..."), Query "select * from [<sheet>$]", then walk the rows and read
// fields as text by their header captions. The first sheet row holds the
// captions. Nothing else of SQL is understood.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct SheetTable;

class CQZNDataBase {
public:
    CQZNDataBase();
    virtual ~CQZNDataBase();
    CQZNDataBase(const CQZNDataBase &) = delete;
    CQZNDataBase &operator=(const CQZNDataBase &) = delete;

    // Shows the reason in a message box when the workbook cannot be opened.
    bool Open(const QString &connection);
    // On failure the previous result stays current and LastError says why.
    bool Query(const QString &sql);
    bool IsEOF() const;
    // False only for a column the result does not have; out is then empty.
    bool GetRs(const QString &column, QString &out);
    void MoveNext();
    void Close();

    const QString &LastError() const { return m_lastError; }

    // The text of a number as the provider gives it: two decimals, no
    // leading zero after a minus sign ("-.50"), "0" before a leading point.
    static QString FixedText(double value);
    // The names of the workbook's sheets in order; empty when it cannot be read.
    static QStringList SheetNames(const QString &path);

private:
    QString m_path;   // empty while not open
    QString m_lastError;
    std::unique_ptr<SheetTable> m_result;
    qsizetype m_row = 0;
};
