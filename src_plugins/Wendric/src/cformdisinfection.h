// The disinfection register "消毒登记": category and method chosen from the
// terms of classes 32 and 33, the disinfection date required, the last
// saver shown by name. A row keeps its table id as the cell name of column 1.
#pragma once

#include "registerview.h"

#include <QList>
#include <QString>

class CFormDisinfection : public CRegisterView {
    Q_OBJECT
public:
    // The host builds it through this constructor, on the module's bus.
    Q_INVOKABLE explicit CFormDisinfection(QWidget *parent = nullptr);
    CFormDisinfection(PFN_BUS_SEND busSend, QWidget *parent);
    ~CFormDisinfection() override;

    // The name of the first term with that id (any class); empty when none.
    QString GetTermName(const QString &id) const;
    // The id of the first term of the class with that name; empty when none.
    QString GetTermId(const QString &name, int classId) const;

protected:
    std::span<const Column> Columns() const override;
    QStringList Choices(int col) const override;
    QString SelectByDate(const QDate &from, const QDate &to) const override;
    std::unique_ptr<CTableRecord> NewRecord(IDbRecordset *recordset) const override;
    QString RowId(int row) const override;
    void SetRowId(int row, const QString &id) override;
    void ShowRecord(int row, CTableRecord &record) override;
    void TakeRow(int row, CTableRecord &record) override;

private:
    struct Term {
        QString id;
        QString name;
        int classId;
    };
    void LoadTerms();

    QList<Term> m_terms;   // classes 32 and 33, as the term dictionary had them at opening
};
