#include "platform/x11/X11.h"
