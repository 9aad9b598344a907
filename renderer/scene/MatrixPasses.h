#pragma once

#include "renderer/scene/LevelInfo.h"
#include "renderer/scene/ParallelTask.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {

class Mat4;

namespace renderer {

class NodeMemPool;

// The per-frame matrix work over the node memory pool: local matrices of every live
// slot, then world matrices and world opacities level by level. Large passes are split
// with one worker thread; each thread takes a disjoint half of the items, and a level is
// only started once its parents' level is done. The render flow owns the one instance.
class MatrixPasses {
public:
    // The passes are split above these sizes.
    static constexpr size_t kSerialUnits = 4;
    static constexpr size_t kSerialRecords = 499;

    static MatrixPasses* getInstance();

    // Without a worker (the starter failed) every pass runs on the calling thread.
    explicit MatrixPasses(ParallelTask::ThreadStarter starter = &ParallelTask::startThread);
    ~MatrixPasses();
    MatrixPasses(const MatrixPasses&) = delete;
    MatrixPasses& operator=(const MatrixPasses&) = delete;

    // place (may be null) is where the record's owner keeps the record's place in its
    // level, kept up to date as records move, so a node leaves its level without a search.
    void insertNodeLevel(size_t level, const LevelLinks& info, size_t* place = nullptr);
    void removeNodeLevel(size_t level, const Mat4* worldMat);
    // The record of worldMat, looked for at place first. The last record of the level
    // takes its place: the order within a level does not matter to the passes, and a
    // scene of many nodes is torn down without moving every record behind each one.
    void removeNodeLevelAt(size_t level, size_t place, const Mat4* worldMat);
    const std::vector<std::vector<LevelInfo>>& getLevels() const { return _levels; }

    // Both passes of one frame; the world pass only when some flag word of the pool asks
    // for it.
    void run(const NodeMemPool* pool);
    void calculateLocalMatrices(const NodeMemPool* pool);
    void calculateWorldMatrices();

    bool hasWorker() const { return _parallelTask.threadCount() > 0; }
    // Other per-frame work shared with the worker while no pass runs: job runs once with
    // thread index 0 and once with 1 (on either thread), or once with -1 without a worker.
    using SplitJob = void (*)(void* context, int threadIndex);
    void runSplit(SplitJob job, void* context);

    // translation x rotation x scale from a node's 10 trs floats; z only for 3D nodes.
    static void composeLocalMatrix(const float* trs, bool is3D, Mat4* out);
    // Shears the 2D part of a local matrix by skew angles in degrees.
    static void applySkew(const float* skew, Mat4* matrix);
    static bool isSkewed(const float* skew);

private:
    enum TaskKind : int { NOTHING = 1, LOCAL = 2, WORLD = 4, JOB = 8 };

    void runTask(int threadIndex);
    // Splits across both threads when worthwhile, otherwise runs on this one.
    void runPass(TaskKind kind, bool split);
    // False when the world pass would change nothing: no flag word of the pool asks for it.
    static bool poolAsksForWorldPass(const NodeMemPool& pool);
    static uint32_t orOfWords(const uint32_t* words, size_t count);
    void localPass(int threadIndex);
    void worldPass(int threadIndex);
    static void rangeOf(int threadIndex, size_t count, size_t* begin, size_t* end);

    std::vector<std::vector<LevelInfo>> _levels;
    // The owners' places of the records, entry for entry.
    std::vector<std::vector<size_t*>> _places;
    // The two flag words of each record, entry for entry, which decide whether the world
    // pass reads the rest of it.
    struct FlagWords {
        const uint32_t* dirty;
        const uint32_t* parentDirty;
    };
    std::vector<std::vector<FlagWords>> _flagWords;
    size_t _curLevel = 0;
    TaskKind _taskKind = NOTHING;
    const NodeMemPool* _pool = nullptr;
    SplitJob _job = nullptr;
    void* _jobContext = nullptr;
    ParallelTask _parallelTask;
};

}  // namespace renderer
}  // namespace kite
