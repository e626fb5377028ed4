#include <string.h>

#include "plugin.h"

// The initialise request's answer: the host reads it as the version of the
// call interface the plug-in is written for, and enables the plug-in by it.
static const int32_t kInterfaceVersion = 4;

// Inlined into the entry point: on a call as short as Kvan_Version's, a
// call level of its own is measurable.
static inline void callfunction(uint32_t functionId, FMHandle parameter, FMHandle result)
{
    switch (functionId) {
    case kFnVersion:
        Version(result);
        break;
    case kFnNumpad:
        Display(parameter, result);
        break;
    case kFnPosition:
        positionit(parameter, result);
        break;
    case kFnSetCaption:
        setcaption(parameter, result);
        break;
    default:
        break;
    }
}

extern "C" void FMX_CDECL FMExternCallProc(FMExternCallStruct *pb)
{
    gFMExternCallPtr = pb;
    switch (pb->callKind) {
    case kFMCallInit:
        pb->result = initplugin(pb->hostVersion);
        break;
    case kFMCallExternal:
        callfunction(pb->functionId, pb->parameterHandle, (FMHandle)pb->result);
        break;
    default:
        break;
    }
}

int32_t initplugin(int16_t hostVersion)
{
    (void)hostVersion;
    xcoord = -1;
    ycoord = -1;
    memset(myplus, 0, sizeof myplus);
    memset(myminus, 0, sizeof myminus);
    myplus[0] = '+';
    myminus[0] = '-';
    return kInterfaceVersion;
}
