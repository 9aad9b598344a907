#include "renderer/scene/MatrixPasses.h"

#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeFlags.h"
#include "renderer/scene/NodeMemPool.h"
#include "renderer/scene/NodeProxy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kite {
namespace renderer {

static_assert(sizeof(Mat4) == 16 * sizeof(float), "node matrices are read in place from the pool arrays");

namespace {
MatrixPasses* currentPasses = nullptr;
constexpr size_t kInitialLevels = 3;
constexpr size_t kInitialRecordsPerLevel = 100;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint32_t kFrameBits = NodeFlags::WORLD_MATRIX_CHANGED | NodeFlags::OPACITY_CHANGED;
// The bits of its own flag word the world pass acts on for a node.
constexpr uint32_t kOwnWorldBits = NodeFlags::WORLD_TRANSFORM | NodeFlags::OPACITY;
// The bits the local pass acts on.
constexpr uint32_t kLocalBits = kFrameBits | NodeFlags::LOCAL_TRANSFORM;
constexpr size_t kSkippedBlock = 16;

// Inline, so the local pass of every moved node makes no call for it.
inline void composeInto(const float* trs, bool is3D, Mat4* out) {
    const float qx = trs[3], qy = trs[4], qz = trs[5], qw = trs[6];
    const float sx = trs[7], sy = trs[8], sz = is3D ? trs[9] : 1.0f;
    const float x2 = qx + qx, y2 = qy + qy, z2 = qz + qz;
    float* m = out->m;
    m[0] = (1.0f - qy * y2 - qz * z2) * sx;
    m[1] = (qx * y2 + qw * z2) * sx;
    m[2] = (qx * z2 - qw * y2) * sx;
    m[3] = 0.0f;
    m[4] = (qx * y2 - qw * z2) * sy;
    m[5] = (1.0f - qx * x2 - qz * z2) * sy;
    m[6] = (qy * z2 + qw * x2) * sy;
    m[7] = 0.0f;
    m[8] = (qx * z2 + qw * y2) * sz;
    m[9] = (qy * z2 - qw * x2) * sz;
    m[10] = (1.0f - qx * x2 - qy * y2) * sz;
    m[11] = 0.0f;
    m[12] = trs[0];
    m[13] = trs[1];
    m[14] = is3D ? trs[2] : 0.0f;
    m[15] = 1.0f;
}

uint8_t scaledOpacity(uint8_t parentOpacity, uint8_t opacity) {
    return static_cast<uint8_t>(static_cast<float>(parentOpacity * opacity) / 255.0f);
}
}  // namespace

MatrixPasses* MatrixPasses::getInstance() { return currentPasses; }

MatrixPasses::MatrixPasses(ParallelTask::ThreadStarter starter) {
    _levels.resize(kInitialLevels);
    _places.resize(kInitialLevels);
    _flagWords.resize(kInitialLevels);
    for (std::vector<LevelInfo>& level : _levels) level.reserve(kInitialRecordsPerLevel);
    for (std::vector<size_t*>& level : _places) level.reserve(kInitialRecordsPerLevel);
    for (std::vector<FlagWords>& level : _flagWords) level.reserve(kInitialRecordsPerLevel);
    if (_parallelTask.init(1, starter)) _parallelTask.pushTask(0, [this](int index) { runTask(index); });
    currentPasses = this;
    NodeProxy::recordWaitingLevels();
}

MatrixPasses::~MatrixPasses() {
    if (currentPasses == this) currentPasses = nullptr;
}

void MatrixPasses::insertNodeLevel(size_t level, const LevelLinks& info, size_t* place) {
    if (level >= _levels.size()) {
        _levels.resize(level + 1);
        _places.resize(level + 1);
        _flagWords.resize(level + 1);
    }
    _levels[level].emplace_back(info);
    _places[level].push_back(place);
    _flagWords[level].push_back({info.dirty, info.parentDirty});
    if (place != nullptr) *place = _levels[level].size() - 1;
}

void MatrixPasses::removeNodeLevelAt(size_t level, size_t place, const Mat4* worldMat) {
    if (level >= _levels.size()) return;
    std::vector<LevelInfo>& records = _levels[level];
    std::vector<size_t*>& places = _places[level];
    std::vector<FlagWords>& flagWords = _flagWords[level];
    if (place >= records.size() || records[place].worldMat != worldMat) {
        auto found = std::find_if(records.begin(), records.end(),
                                  [worldMat](const LevelInfo& info) { return info.worldMat == worldMat; });
        if (found == records.end()) return;
        place = static_cast<size_t>(found - records.begin());
    }
    if (place + 1 != records.size()) {
        records[place] = records.back();
        places[place] = places.back();
        flagWords[place] = flagWords.back();
        if (places[place] != nullptr) *places[place] = place;
    }
    records.pop_back();
    places.pop_back();
    flagWords.pop_back();
}

void MatrixPasses::removeNodeLevel(size_t level, const Mat4* worldMat) {
    removeNodeLevelAt(level, SIZE_MAX, worldMat);
}

void MatrixPasses::run(const NodeMemPool* pool) {
    calculateLocalMatrices(pool);
    if (pool != nullptr && !poolAsksForWorldPass(*pool)) return;
    calculateWorldMatrices();
}

bool MatrixPasses::poolAsksForWorldPass(const NodeMemPool& pool) {
    // Every record's own and parent flag words are slots of the pool, which its proxies
    // took them from. The pass acts on a record only for one of these bits in either word,
    // and sets the parents' bits only where it acted on a parent: a pool whose words carry
    // none of them (dead slots and units included) leaves every record as it is.
    constexpr uint32_t kWorldBits =
        NodeFlags::WORLD_TRANSFORM | NodeFlags::OPACITY | NodeFlags::WORLD_MATRIX_CHANGED | NodeFlags::OPACITY_CHANGED;
    for (const UnitNode* unit : pool.getNodePool()) {
        if (unit == nullptr) continue;
        const SharedArray& dirty = unit->array(UnitNode::DIRTY);
        const size_t words = dirty.count(sizeof(uint32_t));
        if (words == 0) continue;
        if ((orOfWords(dirty.element<uint32_t>(0), words) & kWorldBits) != 0) return true;
    }
    return false;
}

uint32_t MatrixPasses::orOfWords(const uint32_t* words, size_t count) {
    // Eight lanes, so the loop folds whole vectors of words.
    uint32_t lanes[8] = {};
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        for (size_t lane = 0; lane < 8; ++lane) lanes[lane] |= words[i + lane];
    }
    uint32_t all = 0;
    for (; i < count; ++i) all |= words[i];
    for (uint32_t lane : lanes) all |= lane;
    return all;
}

void MatrixPasses::calculateLocalMatrices(const NodeMemPool* pool) {
    _pool = pool;
    if (_pool == nullptr) return;
    runPass(LOCAL, _pool->getCommonList().size() > kSerialUnits);
}

void MatrixPasses::calculateWorldMatrices() {
    const size_t levelCount = _levels.size();
    for (_curLevel = 0; _curLevel < levelCount; ++_curLevel) {
        runPass(WORLD, _levels[_curLevel].size() > kSerialRecords);
    }
}

void MatrixPasses::runPass(TaskKind kind, bool split) {
    if (split && hasWorker()) {
        _taskKind = kind;
        _parallelTask.beginAllTasks();
        runTask(1);
        _parallelTask.finishAllTasks();
    } else {
        _taskKind = kind;
        runTask(-1);
    }
    _taskKind = NOTHING;
}

void MatrixPasses::runSplit(SplitJob job, void* context) {
    _job = job;
    _jobContext = context;
    runPass(JOB, true);
    _job = nullptr;
    _jobContext = nullptr;
}

void MatrixPasses::runTask(int threadIndex) {
    if (_taskKind == LOCAL) {
        localPass(threadIndex);
    } else if (_taskKind == WORLD) {
        worldPass(threadIndex);
    } else if (_taskKind == JOB) {
        _job(_jobContext, threadIndex);
    }
}

void MatrixPasses::rangeOf(int threadIndex, size_t count, size_t* begin, size_t* end) {
    const size_t half = count / 2;
    *begin = threadIndex == 1 ? half : 0;
    *end = threadIndex == 0 ? half : count;
}

void MatrixPasses::localPass(int threadIndex) {
    const std::vector<UnitCommon*>& units = _pool->getCommonList();
    size_t begin = 0, end = 0;
    rangeOf(threadIndex, units.size(), &begin, &end);
    for (size_t u = begin; u < end; ++u) {
        const UnitCommon* common = units[u];
        if (common == nullptr || !common->hasLiveNodes()) continue;
        const UnitNode* nodes = _pool->getNodeUnit(common->unitID);
        if (nodes == nullptr) continue;
        const size_t slots = std::min(common->slotCount(), nodes->slotCount());
        if (slots == 0) continue;
        // Every array reaches slot slots - 1, so the pass indexes from the arrays' starts
        // instead of checking bounds for every element of every slot.
        const auto* slotInfo = reinterpret_cast<const uint16_t*>(common->slotInfo().data());
        uint32_t* dirtyWords = nodes->element<uint32_t>(UnitNode::DIRTY, 0);
        const float* trs = nodes->element<float>(UnitNode::TRS, 0);
        const uint8_t* is3D = nodes->element<uint8_t>(UnitNode::IS_3D, 0);
        Mat4* localMats = nodes->element<Mat4>(UnitNode::LOCAL_MAT, 0);
        constexpr size_t kTrsFloats = UnitNode::kBytesPerNode[UnitNode::TRS] / sizeof(float);
        constexpr size_t kSlotInfoHalves = UnitCommon::kSlotInfoBytes / sizeof(uint16_t);
        for (size_t i = 0; i < slots; ++i) {
            // Words with nothing to clear or compose are passed over a block at a time: an
            // unchanged scene's pass then costs a read of its flag words.
            if (i % kSkippedBlock == 0 && i + kSkippedBlock <= slots &&
                (orOfWords(dirtyWords + i, kSkippedBlock) & kLocalBits) == 0) {
                i += kSkippedBlock - 1;
                continue;
            }
            if (slotInfo[i * kSlotInfoHalves + 1] == 0) continue;
            uint32_t* dirty = dirtyWords + i;
            const uint32_t flags = *dirty;
            // A word with nothing to clear is left unwritten: an unchanged scene's pass then
            // dirties no cache line the other thread's world pass reads next.
            if ((flags & kLocalBits) == 0) continue;
            if ((flags & NodeFlags::LOCAL_TRANSFORM) == 0) {
                *dirty = flags & ~kFrameBits;
                continue;
            }
            composeInto(trs + i * kTrsFloats, is3D[i] != 0, localMats + i);
            *dirty = (flags & ~(kFrameBits | NodeFlags::LOCAL_TRANSFORM)) | NodeFlags::WORLD_TRANSFORM;
        }
    }
}

void MatrixPasses::worldPass(int threadIndex) {
    if (_curLevel >= _levels.size()) return;
    const std::vector<LevelInfo>& records = _levels[_curLevel];
    const FlagWords* const flagWords = _flagWords[_curLevel].data();
    size_t begin = 0, end = 0;
    rangeOf(threadIndex, records.size(), &begin, &end);
    for (size_t r = begin; r < end; ++r) {
        // A record's line is read only when one of its two flag words asks for work: a pass
        // over a level where a few nodes changed reads a quarter of the bytes.
        const FlagWords& words = flagWords[r];
        const uint32_t parentFlags = words.parentDirty != nullptr ? *words.parentDirty : 0;
        if ((*words.dirty & kOwnWorldBits) == 0 && (parentFlags & kFrameBits) == 0) continue;
        const LevelInfo& info = records[r];
        uint32_t& dirty = *info.dirty;
        const uint32_t flags = dirty;
        if (info.parentDirty != nullptr) {
            if ((flags & NodeFlags::WORLD_TRANSFORM) || (*info.parentDirty & NodeFlags::WORLD_MATRIX_CHANGED)) {
                Mat4::multiply(*info.parentWorldMat, *info.localMat, info.worldMat);
                dirty = (dirty & ~NodeFlags::WORLD_TRANSFORM) | NodeFlags::WORLD_MATRIX_CHANGED;
            }
            if ((*info.parentDirty & NodeFlags::OPACITY_CHANGED) || (flags & NodeFlags::OPACITY)) {
                *info.realOpacity = scaledOpacity(*info.parentRealOpacity, *info.opacity);
                dirty = (dirty & ~NodeFlags::OPACITY) | NodeFlags::OPACITY_CHANGED;
            }
            continue;
        }
        if (flags & NodeFlags::WORLD_TRANSFORM) {
            std::memcpy(info.worldMat->m, info.localMat->m, sizeof(info.worldMat->m));
            dirty = (dirty & ~NodeFlags::WORLD_TRANSFORM) | NodeFlags::WORLD_MATRIX_CHANGED;
        }
        if (flags & NodeFlags::OPACITY) {
            *info.realOpacity = *info.opacity;
            dirty = (dirty & ~NodeFlags::OPACITY) | NodeFlags::OPACITY_CHANGED;
        }
    }
}

void MatrixPasses::composeLocalMatrix(const float* trs, bool is3D, Mat4* out) { composeInto(trs, is3D, out); }

bool MatrixPasses::isSkewed(const float* skew) {
    return std::fabs(skew[0]) > 1e-6f || std::fabs(skew[1]) > 1e-6f;
}

void MatrixPasses::applySkew(const float* skew, Mat4* matrix) {
    float* m = matrix->m;
    const float a = m[0], b = m[1], c = m[4], d = m[5];
    const float tx = std::tan(skew[0] * kDegreesToRadians);
    const float ty = std::tan(skew[1] * kDegreesToRadians);
    m[0] = a + c * ty;
    m[1] = b + d * ty;
    m[4] = c + a * tx;
    m[5] = d + b * tx;
}

}  // namespace renderer
}  // namespace kite
