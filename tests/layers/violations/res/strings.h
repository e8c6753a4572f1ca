#pragma once

#include <QtGlobal>
