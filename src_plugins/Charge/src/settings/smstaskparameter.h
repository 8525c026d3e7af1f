// The parameter of a charge-item message task: "days&name;name;", the day
// count before the first "&" and each chosen standard's name followed by ";".
// The task settings write it and the daily run reads it.
#pragma once

#include <QString>
#include <QStringList>

class CSmsTaskParameter {
public:
    explicit CSmsTaskParameter(const QString &text);
    CSmsTaskParameter(const QString &days, const QStringList &names) : m_days(days), m_names(names) {}

    // Without "&" the whole text is names and there is no day count.
    const QString &Days() const { return m_days; }
    const QStringList &Names() const { return m_names; }
    QString Text() const;

private:
    QString m_days;
    QStringList m_names;
};
