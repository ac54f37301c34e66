#include "privacy/PrivacyList.h"
