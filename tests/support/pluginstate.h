// What the native tests and the fuzz targets add to the host library: the
// recording Display that every program linking keyvane_core needs in place
// of the keypad window, a copy of the plug-in's shared state to tell what a
// call changed, and text forms of handles and requests for checks.
#ifndef KEYVANE_PLUGINSTATE_H
#define KEYVANE_PLUGINSTATE_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fmhost.h"
#include "handletext.h"
#include "plugin.h"

namespace kv {

// What the Display double has seen since the last DisplayReset.
struct DisplayCalls {
    int count;
    FMHandle parameter;
    FMHandle result;
};
extern DisplayCalls display_calls;
void DisplayReset(void);

// A copy of all shared plug-in state, to tell what a call changed.
struct PluginState {
    FMExternCallStruct *call_ptr;
    char thecaption[sizeof ::thecaption];
    char mystore[sizeof ::mystore];
    char thevalue[sizeof ::thevalue];
    char myplus[sizeof ::myplus];
    char myminus[sizeof ::myminus];
    int32_t xcoord;
    int32_t ycoord;
};
PluginState ReadPluginState(void);
// Empty when equal; otherwise names the first field and byte that differ.
std::string StateDifference(const PluginState &expected, const PluginState &seen);

// The offset of the first byte of the size bytes that is not zero; size
// when every one is.
size_t FirstNonZero(const char *bytes, size_t size);

// Empty when buffer holds sign followed by zero bytes to its end; otherwise
// says which byte is wrong.
std::string SignBufferFault(const char *buffer, size_t size, char sign);

// Zeroes all shared state, as at load, then sends the initialise request;
// the host's counts, its resize switch and the Display double start anew.
void PluginFresh(void);

// A handle holding the bytes; a full table ends the run. Its bytes read
// back with Content (handletext.h).
FMHandle NewText(const std::string &bytes);

// The request through the host's helper, with the parameter's size
// reported as given and a resize that fails when asked. Gives what the
// result handle holds afterwards (it starts as "HOST"); the callbacks made
// are added to host_counts.
std::string Request(const char *function, const std::string &parameter,
                    SizeReport reported = kRealSize, int fail_resize = 0);

// A readable form of bytes for failure messages: printable ASCII as it is,
// everything else as \xNN.
std::string Printable(const std::string &bytes);

} // namespace kv

#endif
