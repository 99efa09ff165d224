// Built only by the test that the layers hold: stage/ sits below script/, so this include must
// not compile.
#include "script/effect.h"
