// One place on a chart's X axis: its caption and a whole-number value per
// legend entry. Made with new by the caller and handed to CGraph::AddSeries,
// which owns it from then on.
#pragma once

#include <QMap>
#include <QString>

class CGraphSeries {
public:
    void SetLabel(const QString &label) { m_label = label; }
    QString GetLabel() const { return m_label; }
    // A second value for one index replaces the first.
    void SetData(int index, int value) { m_data[index] = value; }
    bool HasData(int index) const { return m_data.contains(index); }
    int GetData(int index) const { return m_data.value(index, 0); }
    // The largest index that holds a value, -1 when none.
    int LastIndex() const;

private:
    QString m_label;
    QMap<int, int> m_data;
};
