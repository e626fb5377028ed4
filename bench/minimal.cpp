// The size yardstick: the plug-in's resources and export with nothing
// behind the export, built with the plug-in's own flags.
#include "fmextern.h"

extern "C" void FMX_CDECL FMExternCallProc(FMExternCallStruct *pb)
{
    (void)pb;
}
