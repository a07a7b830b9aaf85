#pragma once
// A fixture that gives each test input managers made from code with the
// key-name map built, and destroys them afterwards.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Player/Input/InputManager.h"

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputManager::RegisterClass();
        BuildKeyNameMap();
    }
    void TearDown() override
    {
        for (InputManager* input : m_Made)
            DestroyObjectByInstanceID(input->GetInstanceID());
    }
    InputManager& Make()
    {
        auto* input = static_cast<InputManager*>(Object::CreateByClassID(InputManager::kClassID, 0, kMemBaseObject));
        m_Made.push_back(input);
        return *input;
    }

private:
    std::vector<InputManager*> m_Made;
};
