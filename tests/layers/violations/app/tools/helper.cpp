#include "app/frame.h"
