// The plug-in's shared state and the routines that every external function
// uses to reach the host.
#ifndef KEYVANE_PLUGIN_H
#define KEYVANE_PLUGIN_H

#include <string.h>

#include "fmextern.h"
#include "resource.h"

// All of it lives in memory while the library is loaded and starts as zero
// bytes. Every access is on the host's thread, so nothing here needs a
// lock; the texts are NUL-terminated.
enum {
    kBufferSize = 1024, // thecaption, mystore, myplus, myminus
    kValueSize = 256    // thevalue
};
// The call record through which the host is called back: the entry point
// stores each request's record as it comes in, of any kind. A request the
// host makes while the keypad is open replaces it, and Display stores its
// own request's record again once the keypad has closed, so that
// Kvan_Numpad answers through its own record.
extern FMExternCallStruct *gFMExternCallPtr;
// The keypad's caption, up to 256 bytes of text: set by Kvan_SetCaption,
// drawn at every paint.
extern char thecaption[kBufferSize];
// The committed entry that Kvan_Numpad answers; empty between its calls.
extern char mystore[kBufferSize];
// The working copy of the display, up to 255 characters, while one key
// press is handled.
extern char thevalue[kValueSize];
// The plus and minus keys' scratch buffers: between uses exactly "+" and
// "-", then zero bytes to the end.
extern char myplus[kBufferSize];
extern char myminus[kBufferSize];
// The one-shot screen position of the keypad window's top-left corner for
// its next opening; -1 in either means none is set.
extern int32_t xcoord;
extern int32_t ycoord;

int32_t initplugin(int16_t hostVersion);

// Sizes the result handle to n bytes and copies the text there, but only
// once the host reports that the resize succeeded. Inline, so that a
// constant text is copied as such: an out-of-line copy of a few bytes
// costs more than the rest of Kvan_Version.
static inline void writeResultText(FMHandle result, const char *text, int32_t n)
{
    gFMExternCallPtr->setHandleSize(result, n);
    if (gFMExternCallPtr->lastMemoryError() != 0)
        return;
    // The data pointer is read only now: a resize may have moved the data.
    if (n > 0)
        memcpy(*result, text, (size_t)n);
}

// The parameter's size as the host reports it, or -1 when that is no usable
// length or exceeds the caller's limit. A negative size is no length at all:
// copying with it would run off the end of every buffer, so it is refused
// like an over-long text.
static inline int32_t parameterlength(FMHandle parameter, int32_t limit)
{
    int32_t n = gFMExternCallPtr->getHandleSize(parameter);
    if (n < 0 || n > limit)
        return -1;
    return n;
}

// The longest parameters the functions take, and what they answer to a
// longer one (or to a size that is no length at all).
enum {
    kTextLimit = 256,    // Kvan_SetCaption and Kvan_Numpad
    kPositionLimit = 255 // Kvan_Position
};
static const char kTextRefused[] = "$$002$$";
static const char kPositionRefused[] = "$$001$$";

// The external functions by the index the host passes in functionId, and
// the name a calculation calls each by. The host finds an index through
// the string table, as its name's id less IDS_FN_BASE, so each index is
// taken from that id (resource.h) and written nowhere else.
enum FunctionIndex : uint32_t {
    kFnVersion = IDS_FN_VERSION - IDS_FN_BASE,      // Kvan_Version: Version
    kFnNumpad = IDS_FN_NUMPAD - IDS_FN_BASE,        // Kvan_Numpad: Display
    kFnPosition = IDS_FN_POSITION - IDS_FN_BASE,    // Kvan_Position: positionit
    kFnSetCaption = IDS_FN_SETCAPTION - IDS_FN_BASE // Kvan_SetCaption: setcaption
};

void Version(FMHandle result);
void Display(FMHandle parameter, FMHandle result);
void positionit(FMHandle parameter, FMHandle result);
void setcaption(FMHandle parameter, FMHandle result);

#endif
