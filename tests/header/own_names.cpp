// The consumer of own_names.c, compiled as C++.
#include "own_names.c"
