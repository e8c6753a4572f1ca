#include "app/window/frame.h"
