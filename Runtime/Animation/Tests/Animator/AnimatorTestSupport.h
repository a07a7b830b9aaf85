#pragma once
// The base of the Animator's test fixtures: the message handler with the
// messages of the Animator and of the controllers (and the Animator's class
// set-up) for the suite.
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Animation/Animator/AnimatorOverrideController.h"
#include "Runtime/Objects/MessageHandler.h"

class AnimatorMessagesTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CreateMessageHandler();
        Animator::InitializeClass();
        AnimatorController::InitializeClass();
        AnimatorOverrideController::InitializeClass();
        InitializeMessageForwarders();
    }
    static void TearDownTestSuite() { CleanupMessageHandler(); }
};
