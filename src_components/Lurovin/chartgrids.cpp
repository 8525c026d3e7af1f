#include "chartgrids.h"

const CChartGrids::Layer *CChartGrids::Find(int step, const Key &key) const
{
    if (step < 0 || step >= kSteps || !m_layers[step] || !(m_layers[step]->key == key))
        return nullptr;
    return &*m_layers[step];
}

void CChartGrids::Keep(int step, const Key &key, const QImage &image, const std::vector<QRect> &blocked)
{
    if (step >= 0 && step < kSteps)
        m_layers[step] = Layer{key, image, blocked};
}

void CChartGrids::Clear()
{
    for (std::optional<Layer> &layer : m_layers)
        layer.reset();
}
