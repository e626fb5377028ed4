#include "plugin.h"

FMExternCallStruct *gFMExternCallPtr;
char thecaption[1024];
char mystore[1024];
char thevalue[256];
char myplus[1024];
char myminus[1024];
int32_t xcoord;
int32_t ycoord;
