#include "privacy/PrivacyList.h"
#include "meeting/Meeting.h"
