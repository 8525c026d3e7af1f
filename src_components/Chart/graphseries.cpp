/*
 * Takes the largest used index from QMap's sorted keys, so no search is needed.
 */
#include "graphseries.h"

int CGraphSeries::LastIndex() const
{
    return m_data.isEmpty() ? -1 : m_data.lastKey();
}
