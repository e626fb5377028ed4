// A host handle's bytes as a string, for the checks of the native tests,
// the fuzz targets and the Windows test programs alike.
#ifndef KEYVANE_HANDLETEXT_H
#define KEYVANE_HANDLETEXT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "handles.h"

namespace kv {

// The handle's bytes, all of them.
inline std::string Content(FMHandle handle)
{
    int32_t n = HostSize(handle);
    return n > 0 ? std::string((const char *)*handle, (size_t)n) : std::string();
}

} // namespace kv

#endif
