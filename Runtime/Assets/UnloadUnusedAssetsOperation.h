#pragma once
// UnloadUnusedAssetsOperation: the asynchronous form of the unused-asset
// collection. On the preload thread it closes the serialized files that no
// longer hold a loaded object; on the main thread it then runs the
// collection (UnloadUnusedAssets) in one go.
//
// Threading and ownership: see AsyncOperation.

// Creates the operation, queues it on the preload manager and drops the
// creator's reference (the queue keeps it alive until it is integrated).
// Main thread only.
void QueueUnloadUnusedAssetsOperation();
