#include "blocksprites.h"

namespace {

// A day shows a few dozen different blocks; past this the pictures start over.
constexpr qsizetype kMostSprites = 2048;

} // namespace

const QImage *CBlockSprites::Find(const Key &key) const
{
    const auto it = m_sprites.constFind(key);
    return it == m_sprites.cend() ? nullptr : &*it;
}

const QImage &CBlockSprites::Keep(const Key &key, const QImage &sprite)
{
    if (m_sprites.size() >= kMostSprites)
        m_sprites.clear();
    return *m_sprites.insert(key, sprite);
}

size_t qHash(const CBlockSprites::Key &key, size_t seed)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.colour, key.title, key.marks);
}
