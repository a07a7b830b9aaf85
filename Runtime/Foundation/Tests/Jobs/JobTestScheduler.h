#pragma once
// Fixture: the engine job scheduler with the worker count given as the test
// parameter, created before each test and destroyed after it.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Jobs/JobScheduler.h"

class JobTestScheduler : public ::testing::TestWithParam<int>
{
protected:
  void SetUp() override { CreateJobScheduler(GetParam()); }
  void TearDown() override { DestroyJobScheduler(); }
};
