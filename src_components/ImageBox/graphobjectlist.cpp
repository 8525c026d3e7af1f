// Annotation list and its byte form: "QZNG", a version, the count, then
// each object.
#include "graphobjectlist.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>

namespace {
constexpr quint32 kMagic = 0x515A4E47; // "QZNG"
constexpr quint32 kVersion = 1;
// Largest object count a stream may claim. Deserialize checks it before reading any object: 100000
// passes, 100001 is refused.
constexpr quint32 kMostObjects = 100000;
} // namespace

CGraphObjectList::CGraphObjectList(const CGraphObjectList &other)
{
    *this = other;
}

CGraphObjectList &CGraphObjectList::operator=(const CGraphObjectList &other)
{
    if (this == &other)
        return *this;
    // The clones are built aside and moved in at the end, so an exception while cloning leaves
    // this list as it was. The move frees the old objects, and pointers got from At or Add die
    // with them.
    std::vector<std::unique_ptr<CGraphObject>> copies;
    copies.reserve(other.m_objects.size());
    for (const auto &object : other.m_objects)
        copies.push_back(object->Clone());
    m_objects = std::move(copies);
    return *this;
}

// The list keeps ownership. The pointer survives later calls of Add, because the vector moves only
// the owning pointers and not the objects.
CGraphObject *CGraphObjectList::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_objects[static_cast<size_t>(index)].get();
}

CGraphObject *CGraphObjectList::Add(std::unique_ptr<CGraphObject> object)
{
    if (!object)
        return nullptr;
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

void CGraphObjectList::Remove(const CGraphObject *object)
{
    std::erase_if(m_objects, [object](const auto &held) { return held.get() == object; });
}

CGraphObject *CGraphObjectList::HitTest(const QPointF &point, double tolerance) const
{
    // Draw paints from first to last, so the last object lies on top and has to be tested first.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if ((*it)->HitTest(point, tolerance))
            return it->get();
    }
    return nullptr;
}

void CGraphObjectList::Draw(QPainter *painter) const
{
    for (const auto &object : m_objects)
        object->Draw(painter);
}

QByteArray CGraphObjectList::Serialize() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the encoding of Qt types whichever Qt release runs. Deserialize must set the same
    // version.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << quint32(m_objects.size());
    for (const auto &object : m_objects)
        object->Write(out);
    return bytes;
}

bool CGraphObjectList::Deserialize(const QByteArray &bytes)
{
    // Emptied before any check, so each failing return below leaves an empty list.
    m_objects.clear();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || count > kMostObjects)
        return false;
    // Objects gather here until all of them are read; a stream that breaks off halfway shows none.
    std::vector<std::unique_ptr<CGraphObject>> read;
    for (quint32 i = 0; i < count; ++i) {
        std::unique_ptr<CGraphObject> object = CGraphObject::Read(in);
        if (!object)
            return false;
        read.push_back(std::move(object));
    }
    m_objects = std::move(read);
    return true;
}

bool CGraphObjectList::SaveFile(const QString &path) const
{
    // QSaveFile writes to a temporary file that replaces the target in commit(). After a failed
    // write commit() returns false and the earlier file stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Serialize());
    return file.commit();
}

bool CGraphObjectList::LoadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_objects.clear();
        return false;
    }
    return Deserialize(file.readAll());
}
