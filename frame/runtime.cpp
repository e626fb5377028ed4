// The memory and string functions the plug-in's code and its compiler call,
// in place of a C run-time DLL's: msvcrt.dll is not on every 32-bit Windows,
// and a library with an import its system lacks does not load at all. Only
// the DLL is linked with these; natively the C library's serve.
//
// An optimiser turns a copy or fill loop back into a call of memcpy or
// memset, which here would call itself for ever. Under GCC and clang each
// function is marked so that its compiler does not: GCC's loop
// distribution, which makes those calls, is switched off for it (as C
// libraries do for their own), and clang treats no function as a builtin
// in it, which stops its loop-idiom pass. The header check of both
// Windows builds, MinGW's and clang's (the test pe_headers, pe_headers.sh
// --runtime), disassembles this object and fails on any call or relocation
// in it; natively the same source, built under other names, is compared
// with the C library's functions byte for byte (the native tree's
// runtime_tests) and checked to call nothing (runtime_object). The MSVC
// branch only has these defined as functions (#pragma function) and marks
// nothing: nothing here builds with MSVC, so nothing has checked that its
// optimiser leaves these loops as loops. They call nothing, so GCC also
// keeps no frame pointer in them: it would cost four bytes each and tell a
// debugger nothing it needs.
#include <stddef.h>

#if defined(__clang__)
#define KV_NO_LIBCALL __attribute__((no_builtin))
#elif defined(__GNUC__)
#define KV_NO_LIBCALL                                                                              \
    __attribute__((optimize("no-tree-loop-distribute-patterns", "omit-frame-pointer")))
#else
// MSVC: these are its intrinsics, which may be defined only as functions.
#pragma function(memcpy, memset, strlen)
#define KV_NO_LIBCALL
#endif

extern "C" {

KV_NO_LIBCALL void *memcpy(void *to, const void *from, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    const unsigned char *s = (const unsigned char *)from;
    while (n--)
        *d++ = *s++;
    return to;
}

KV_NO_LIBCALL void *memset(void *to, int c, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    while (n--)
        *d++ = (unsigned char)c;
    return to;
}

KV_NO_LIBCALL void *memchr(const void *s, int c, size_t n)
{
    const unsigned char *p = (const unsigned char *)s;
    for (; n > 0; n--, p++) {
        if (*p == (unsigned char)c)
            return (void *)p;
    }
    return NULL;
}

KV_NO_LIBCALL size_t strlen(const char *s)
{
    const char *p = s;
    while (*p)
        p++;
    return (size_t)(p - s);
}

} // extern "C"
