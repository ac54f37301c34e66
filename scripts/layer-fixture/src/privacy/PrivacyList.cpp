#include "PrivacyList.h"
#include "stage/Local.h"
