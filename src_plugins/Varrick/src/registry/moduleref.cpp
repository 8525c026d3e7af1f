// Library lookups through the dynamic loader: dladdr1 for the library that
// holds an address, dl_iterate_phdr for what is loaded now.
#include "moduleref.h"

#include <dlfcn.h>
#include <link.h>

namespace {

struct Search {
    uintptr_t base;
    const char *name;
    bool found;
};

// Returning 1 stops dl_iterate_phdr at the match. Base and name must both agree, because another
// library may later be mapped at the same address, and the same file may be loaded again
// elsewhere.
int MatchLoaded(struct dl_phdr_info *info, size_t, void *data)
{
    auto *search = static_cast<Search *>(data);
    if (info->dlpi_addr == search->base && qstrcmp(info->dlpi_name ? info->dlpi_name : "", search->name) == 0) {
        search->found = true;
        return 1;
    }
    return 0;
}

} // namespace

CModuleRef CModuleRef::Holding(const void *address)
{
    CModuleRef ref;
    Dl_info info;
    struct link_map *map = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) || !map)
        return ref;
    ref.m_known = true;
    ref.m_base = map->l_addr;
    // Copied, because the loader's own string may go when the library is unloaded, which is just
    // when IsLoaded() has to compare it.
    ref.m_name = map->l_name ? QByteArray(map->l_name) : QByteArray();
    return ref;
}

CModuleRef CModuleRef::OfObject(const void *polymorphicObject)
{
    if (!polymorphicObject)
        return {};
    // Reads the object's first word, where the platform's C++ ABI keeps the pointer to the virtual
    // table. The argument must therefore point to the start of a live object with virtual
    // functions.
    return Holding(*static_cast<const void *const *>(polymorphicObject));
}

bool CModuleRef::IsLoaded() const
{
    if (!m_known)
        return true;
    Search search{m_base, m_name.constData(), false};
    dl_iterate_phdr(&MatchLoaded, &search);
    return search.found;
}
