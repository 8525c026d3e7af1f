// The annotations of one picture. Copies are deep: each object is cloned.
// Serialised, it is the "graph" file kept beside the picture.
#pragma once

#include "graphobject.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class CGraphObjectList
{
public:
    CGraphObjectList() = default;
    CGraphObjectList(const CGraphObjectList &other);
    CGraphObjectList &operator=(const CGraphObjectList &other);
    CGraphObjectList(CGraphObjectList &&) = default;
    CGraphObjectList &operator=(CGraphObjectList &&) = default;

    int Count() const { return static_cast<int>(m_objects.size()); }
    bool IsEmpty() const { return m_objects.empty(); }
    CGraphObject *At(int index) const;
    CGraphObject *Add(std::unique_ptr<CGraphObject> object);
    void Remove(const CGraphObject *object);
    void RemoveAll() { m_objects.clear(); }
    // The top-most object under point, or nullptr.
    CGraphObject *HitTest(const QPointF &point, double tolerance) const;
    void Draw(QPainter *painter) const;

    QByteArray Serialize() const;
    // False (and an empty list) when the bytes are not an annotation list.
    bool Deserialize(const QByteArray &bytes);
    bool SaveFile(const QString &path) const;
    bool LoadFile(const QString &path);

private:
    std::vector<std::unique_ptr<CGraphObject>> m_objects;
};
