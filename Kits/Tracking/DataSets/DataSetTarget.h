#pragma once
// Kit-internal: one loaded target with what the tracker keeps for it. Held by
// pointer so the tracker's reference to the model never moves.

#include "Kits/Tracking/DataSets/DataSetFiles.h"
#include "Kits/Tracking/Trackable.h"
#include "Kits/Tracking/Vision/TargetModel.h"
#include "Kits/Tracking/Vision/TargetTracker.h"

namespace tracking
{
struct DataSetTarget
{
    explicit DataSetTarget(const TargetRecord& record)
        : trackable(record.description.name, record.description.width, record.description.height),
          model(BuildTargetModel(record.image)), tracker(model)
    {
    }

    Trackable trackable;
    TargetModel model;
    TargetTracker tracker;
};
}  // namespace tracking
