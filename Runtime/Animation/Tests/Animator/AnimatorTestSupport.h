#pragma once
// The base of the Animator's test fixtures: the message handler with the
// Animator's messages (and its class set-up) for the suite.
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Objects/MessageHandler.h"

class AnimatorMessagesTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CreateMessageHandler();
        Animator::InitializeClass();
        InitializeMessageForwarders();
    }
    static void TearDownTestSuite() { CleanupMessageHandler(); }
};
