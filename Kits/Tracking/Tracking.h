#pragma once
// The image-target tracking kit: recognises printed pages in camera frames
// and reports each page's status and pose. What a caller uses:
//
//   TrackerManager::Instance().GetObjectTracker()   data sets: create, load
//                                                     (absolute paths), activate
//   DataSet::Exists / Load, GetTrackable             the targets of a data set
//   Trackable                                         status, pose, fit quality,
//                                                     status handlers
//   ARCamera                                          runs the kit: Start with a
//                                                     FrameSource, Update each frame,
//                                                     trackables-updated callbacks
//   CameraDevice::Instance()                          frame formats, camera images,
//                                                     intrinsics; null until started
//   OpenImageFolder / OpenVideoFile                   frame sources
//   WriteDataSetFiles, ReadTargetImage                building data sets
//   ScriptEntryPoints.h                               the C entry points of the
//                                                     kit's managed layer (Managed/)
//
// Everything runs on the main thread; see each header for its rules.

#include "Kits/Tracking/ARCamera.h"
#include "Kits/Tracking/Camera/CameraDevice.h"
#include "Kits/Tracking/Camera/FrameSource.h"
#include "Kits/Tracking/DataSets/DataSet.h"
#include "Kits/Tracking/DataSets/DataSetFiles.h"
#include "Kits/Tracking/DataSets/TargetImageFile.h"
#include "Kits/Tracking/ObjectTracker.h"
#include "Kits/Tracking/Trackable.h"
#include "Kits/Tracking/TrackerManager.h"
#include "Kits/Tracking/TrackingLog.h"
#include "Kits/Tracking/TrackingTypes.h"
