// The option settings of the current call; the driver resets them at the
// start of each call and fills them from the option letters.
#include "options.h"

PassAOptions vaOptions;
