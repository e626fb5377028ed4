/*
 * Defines the plug-in's shared state, zeroed at load; initplugin then stores the non-zero starting
 * values.
 */
#include "plugin.h"

FMExternCallStruct *gFMExternCallPtr;
char thecaption[kBufferSize];
char mystore[kBufferSize];
char thevalue[kValueSize];
char myplus[kBufferSize];
char myminus[kBufferSize];
int32_t xcoord;
int32_t ycoord;
