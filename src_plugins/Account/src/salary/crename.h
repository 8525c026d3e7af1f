// "薪资项名称": asks for a salary item's name. An unchanged name ends as if
// cancelled, so neither an unchanged name nor an empty new one reaches the caller.
#pragma once

#include <QDialog>

class QLineEdit;

class CRename : public QDialog {
    Q_OBJECT
public:
    CRename(const QString &name, QWidget *parent);

    QString Name() const { return m_name; }
    QLineEdit *Edit() const { return m_edit; }

    void accept() override;

private:
    QString m_name;
    QLineEdit *m_edit = nullptr;
};
