#include "chartgrids.h"

#include <cstring>

const CChartGrids::Layer *CChartGrids::Find(int step, const Key &key) const
{
    if (step < 0 || step >= kSteps || !m_layers[step].kept || !(m_layers[step].key == key))
        return nullptr;
    return &m_layers[step];
}

void CChartGrids::Keep(int step, const Key &key, const QImage &image, const std::vector<QRect> &blocked)
{
    if (step < 0 || step >= kSteps)
        return;
    Layer &layer = m_layers[step];
    // The step's last grid lends its pixels: a new image of the viewport's
    // size costs the system's clearing of every page.
    if (layer.image.size() == image.size() && layer.image.format() == image.format() && layer.image.isDetached()
        && layer.image.bytesPerLine() == image.bytesPerLine()) {
        std::memcpy(layer.image.bits(), image.constBits(), size_t(image.sizeInBytes()));
        layer.image.setDevicePixelRatio(image.devicePixelRatio());
    } else {
        layer.image = image.copy();
    }
    layer.key = key;
    layer.blocked = blocked;
    layer.kept = true;
}

void CChartGrids::Clear()
{
    for (Layer &layer : m_layers) {
        layer.kept = false;
        layer.blocked.clear();
    }
}
