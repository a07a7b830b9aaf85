#!/usr/bin/env bash
# Runs the job scheduler, record pool and stream buffer tests (stress runs
# with 0, 1 and 7 workers, threaded ring traffic across the 32-bit counter
# wrap), the main-thread task and deferred-log queues (other threads queue
# while the main thread drains), the graphics device's geometry jobs and the threaded device (command stream
# and worker thread on the Mesa device: context hand-over, replies, present
# pacing, fences; the direct and threaded device clients, also at ES 3.1
# for compute), the skinned mesh renderer and skinning (bone matrices read
# after the Animator's evaluation job, geometry jobs) and the
# procedural-texture system (its worker thread, the hand-over of commands,
# texture-input requests and generation), scene culling (the node-list
# jobs and their combine steps, the occlusion visibility jobs ahead of
# them), light culling (the local-light jobs and their combine step) and
# camera culling (culling over the renderer scene's static and
# dynamic nodes, visible-node and transform-copy jobs, results that wait
# for their jobs) with the render loops' parallel list sort, under
# ThreadSanitizer. Only those seven test executables are built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_foundation_tests kyvex_gfxdevice_tests kyvex_gfxdevice_threaded_tests \
  kyvex_renderers_tests kyvex_procedural_tests kyvex_camera_tests kyvex_lighting_tests

# Runs one test program under ThreadSanitizer; MESA_SUPP=1 adds the Mesa
# driver's suppressions.
tsan() {
  local options="halt_on_error=1 second_deadlock_stack=1"
  [ "${MESA_SUPP:-0}" = 1 ] && options="$options suppressions=$PWD/scripts/ci/tsan-mesa.supp"
  TSAN_OPTIONS="$options ${TSAN_OPTIONS:-}" "$out/bin/$1" "${@:2}" --gtest_color=no
}

tsan kyvex_foundation_tests \
  --gtest_filter='Workers/Job*:JobScheduler*:JobRanges.*:JobGroupRing.*:JobRecordPool.*:Counters/StreamCounterStart.*:CrossThreadStreamBuffer.*:MainThreadTasks.*:Log.Deferred*'
tsan kyvex_gfxdevice_tests --gtest_filter='GeometryJobsTest.*'
MESA_SUPP=1 tsan kyvex_gfxdevice_threaded_tests
# The device clients again at ES 3.1, where compute kernels run on the worker.
MESA_SUPP=1 tsan kyvex_gfxdevice_threaded_tests ES31 --gtest_filter='GfxDeviceClientOnDevice.*'
tsan kyvex_renderers_tests --gtest_filter='SkinnedMeshTest.*:GPUSkinningTest.*'
tsan kyvex_procedural_tests --gtest_filter='Substance*:TextureInputTest.*:ProceduralMaterialLifecycle.*'
tsan kyvex_camera_tests --gtest_filter='CameraCulling.*:CameraCullingWithOcclusionData.*:ParallelSort.*'
tsan kyvex_lighting_tests --gtest_filter='SceneCulling.*:LightCullingJobsTest.*'
