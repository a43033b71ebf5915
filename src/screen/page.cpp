#include "screen/page.h"
