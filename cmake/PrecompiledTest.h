// The tests' precompiled header: the common Qt headers and GoogleTest.
#include "Precompiled.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
