#include "app/frame.h"
#include "view.h"
