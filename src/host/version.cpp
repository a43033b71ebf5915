// The program's version, set by the build.
#include "host/version.h"

#ifndef BOXING_VERSION
#define BOXING_VERSION "unknown"
#endif

std::string program_version() {
    return BOXING_VERSION;
}
