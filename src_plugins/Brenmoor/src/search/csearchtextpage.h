// A patient search page with one text input (name, address, phone,
// companion, work unit): an empty input does nothing, the grid keeps what it
// showed.
#pragma once

#include "csearchpage.h"

class CSearchTextPage : public CSearchPage {
    Q_OBJECT

public:
    using TextStatement = int (*)(IDbRecordset *, const QString &text, const QString &own);

    CSearchTextPage(const QString &label, const QString &inputName, std::span<const Column> columns,
                    TextStatement statement, QWidget *parent = nullptr);

    void Query();

private:
    QLineEdit *m_text;
    std::span<const Column> m_columns;
    TextStatement m_statement;
};
