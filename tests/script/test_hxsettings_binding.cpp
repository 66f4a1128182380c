#include "pyembed.h"
#include <gtest/gtest.h>
