/*
 * Drives the registered middleware objects through an update and a render pass, which the render
 * flow calls on the single instance. Both passes walk the same list by index, and two counters
 * record how deeply they are nested. While a counter is above 0, removals and destruction are only
 * noted; endPhase carries them out. Rendered geometry gathers in mesh buffers shared per format,
 * which render resets first and uploads last.
 */
#include "middleware/MiddlewareManager.h"

#include "renderer/scene/RenderFlow.h"

#include <algorithm>

namespace kite {
namespace middleware {

namespace {
MiddlewareManager* instance = nullptr;

void eraseFirst(std::vector<IMiddleware*>* list, const IMiddleware* object) {
    auto found = std::find(list->begin(), list->end(), object);
    if (found != list->end()) list->erase(found);
}
}  // namespace

// The stage callbacks read the global instance on each call instead of capturing a pointer, so
// destroyInstance must take the stage out before it clears that global.
MiddlewareManager* MiddlewareManager::getInstance() {
    if (instance == nullptr) {
        instance = new MiddlewareManager();
        renderer::RenderFlow::MiddlewareStage stage;
        stage.update = [](float dt) { instance->update(dt); };
        stage.render = [](float dt) { instance->render(dt); };
        renderer::RenderFlow::setMiddlewareStage(stage);
    }
    return instance;
}

void MiddlewareManager::destroyInstance() {
    renderer::RenderFlow::setMiddlewareStage({});
    MiddlewareManager* going = instance;
    instance = nullptr;
    if (going == nullptr) return;
    // Destroyed from a callback of one of its own phases, which goes on reading it.
    if (going->inPhase()) {
        going->_destroyAfterPhase = true;
        return;
    }
    delete going;
}

// Removals are applied only once both counters are back at 0. After a false result the object is
// gone, so the caller must not touch a member again; update may ignore the result because nothing
// follows the call.
bool MiddlewareManager::endPhase() {
    if (inPhase()) return true;
    clearRemoveList();
    if (!_destroyAfterPhase) return true;
    delete this;
    return false;
}

uint32_t MiddlewareManager::generateModuleID() {
    // Wide enough that ids stay distinct for the life of the process; 0 means "none".
    static uint32_t lastID = 0;
    if (++lastID == 0) ++lastID;
    return lastID;
}

bool MiddlewareManager::isPendingRemoval(const IMiddleware* object) const {
    return std::find(_removeList.begin(), _removeList.end(), object) != _removeList.end();
}

// Each stage looks a different distance ahead. If kPrefetchStages were 3, i = 10 would run stage 0
// on object 13, stage 1 on 12 and stage 2 on 11, so an object gets its stages in order as the loop
// nears it. The first object gets none.
void MiddlewareManager::prefetchAhead(size_t i, size_t count, void (IMiddleware::*stage)(int) const) const {
    for (int s = 0; s < IMiddleware::kPrefetchStages; ++s) {
        const size_t ahead = i + static_cast<size_t>(IMiddleware::kPrefetchStages - s);
        if (ahead < count && !isPendingRemoval(_updateList[ahead])) (_updateList[ahead]->*stage)(s);
    }
}

void MiddlewareManager::update(float dt) {
    ++_updating;
    // The count is taken once, so objects appended by a callback wait for the next pass. Indexing
    // also stays valid if that append reallocates the vector.
    const size_t count = _updateList.size();
    for (size_t i = 0; i < count; ++i) {
        IMiddleware* object = _updateList[i];
        prefetchAhead(i, count, &IMiddleware::prefetchForUpdate);
        if (!isPendingRemoval(object)) object->update(dt);
    }
    --_updating;
    endPhase();
}

void MiddlewareManager::render(float dt) {
    for (auto& entry : _mbMap) entry.second->reset();
    ++_rendering;
    uint32_t maxOrder = 0;
    bool needSort = false;
    const size_t count = _updateList.size();
    for (size_t i = 0; i < count; ++i) {
        IMiddleware* object = _updateList[i];
        prefetchAhead(i, count, &IMiddleware::prefetchForRender);
        // An object being removed takes the highest order so far and so cannot ask for a sort.
        // Orders 1, 3, 2 do ask for one, at the 2.
        uint32_t order = maxOrder;
        if (!isPendingRemoval(object)) {
            object->render(dt);
            order = object->getRenderOrder();
        }
        if (order < maxOrder) needSort = true;
        maxOrder = std::max(maxOrder, order);
    }
    --_rendering;
    for (auto& entry : _mbMap) {
        entry.second->uploadIB();
        entry.second->uploadVB();
    }
    if (!endPhase()) return;
    // An outer pass may still be indexing the list, so a nested render leaves the order alone.
    if (needSort && !inPhase()) {
        std::sort(_updateList.begin(), _updateList.end(), [](const IMiddleware* a, const IMiddleware* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
    }
}

void MiddlewareManager::addMiddleware(IMiddleware* object) {
    // Adding an object again during a phase cancels its waiting removal, and it keeps its old
    // place in the list.
    eraseFirst(&_removeList, object);
    if (std::find(_updateList.begin(), _updateList.end(), object) == _updateList.end()) _updateList.push_back(object);
}

void MiddlewareManager::removeMiddleware(IMiddleware* object) {
    if (inPhase()) {
        if (!isPendingRemoval(object)) _removeList.push_back(object);
        return;
    }
    eraseFirst(&_updateList, object);
}

void MiddlewareManager::clearRemoveList() {
    for (IMiddleware* object : _removeList) eraseFirst(&_updateList, object);
    _removeList.clear();
}

MeshBuffer* MiddlewareManager::getMeshBuffer(int formatId) {
    std::unique_ptr<MeshBuffer>& buffer = _mbMap[formatId];
    if (!buffer) buffer.reset(new MeshBuffer(formatId));
    return buffer.get();
}

}  // namespace middleware
}  // namespace kite
