#include "kpivracommonjsapienvtest_support.h"
