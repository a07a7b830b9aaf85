/*
 * Gathers objects for deletion and releases them in groups, with the instance-ID map locked once
 * per group; Add flushes a full group and the destructor flushes the rest.
 */
#include "Runtime/Player/GameObjects/DeletionBatch.h"

#include <algorithm>

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
BatchDeleter gBatchDeleter = nullptr;
}

void SetBatchDeleter(BatchDeleter deleter)
{
    gBatchDeleter = deleter;
}

DeletionBatch::DeletionBatch(int expectedCount)
    : m_Capacity(std::clamp(expectedCount, 1, int(kMaxBatchSize)))
{
    m_Objects.reserve(m_Capacity);
}

DeletionBatch::~DeletionBatch()
{
    Flush();
}

void DeletionBatch::Add(Object& object)
{
    const PersistenceServices& persistence = GetPersistenceServices();
    if (object.IsPersistent() && persistence.makeObjectUnpersistent)
        persistence.makeObjectUnpersistent(object.GetInstanceID(), 1);
    if (int(m_Objects.size()) == m_Capacity)
    {
        // The flush comes before the append, so the new object opens the next group: with an
        // expected count of 3, the fourth Add releases three objects and the capacity grows to
        // 256.
        Flush();
        m_Capacity = kMaxBatchSize;
        m_Objects.reserve(m_Capacity);
    }
    m_Objects.push_back(&object);
}

void DeletionBatch::Flush()
{
    if (m_Objects.empty())
        return;
    Object::LockInstanceIDMap();
    for (Object* object : m_Objects)
        Object::ReleaseBeforeDelete(object);
    Object::UnlockInstanceIDMap();
    if (gBatchDeleter)
    {
        gBatchDeleter(m_Objects);
    }
    else
    {
        for (Object* object : m_Objects)
            DestroyAndFreeObject(object);
    }
    m_Objects.clear();
}
