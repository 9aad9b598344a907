#pragma once

#include "middleware/IMiddleware.h"
#include "middleware/MeshBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kite {
namespace middleware {

// Calls every registered middleware object in two phases per frame and owns the shared
// mesh buffer of each vertex-format id. Objects added during a phase are called from the
// next phase on; objects removed during a phase are skipped for the rest of it. Script
// called back from a phase may run a phase again or destroy the single manager: the list
// keeps its shape until the outermost phase has ended, and a manager destroyed in a phase
// is deleted when it has ended.
class MiddlewareManager {
public:
    // Script may make managers of its own besides the single one.
    MiddlewareManager() = default;
    ~MiddlewareManager() = default;
    MiddlewareManager(const MiddlewareManager&) = delete;
    MiddlewareManager& operator=(const MiddlewareManager&) = delete;

    static MiddlewareManager* getInstance();
    static void destroyInstance();
    // A process-wide id for a new middleware module, never repeated within a run.
    static uint32_t generateModuleID();

    void update(float dt);
    // Resets the mesh buffers, renders every object into them and uploads them.
    void render(float dt);

    void addMiddleware(IMiddleware* object);
    void removeMiddleware(IMiddleware* object);
    MeshBuffer* getMeshBuffer(int formatId);
    const std::vector<IMiddleware*>& getUpdateList() const { return _updateList; }
    // True only inside render(): middleware writes its geometry only then, because the
    // buffers are reset before and uploaded after that pass.
    bool isRendering() const { return _rendering > 0; }

private:
    bool inPhase() const { return _updating > 0 || _rendering > 0; }
    // After a phase: the removals wait for the outermost one, and so does a destruction.
    // False when the manager deleted itself.
    bool endPhase();
    bool isPendingRemoval(const IMiddleware* object) const;
    // The stages of the objects after the i-th, each at its distance from it, in the phase
    // given; objects on their way out are left alone.
    void prefetchAhead(size_t i, size_t count, void (IMiddleware::*stage)(int) const) const;
    void clearRemoveList();

    int _rendering = 0;
    int _updating = 0;
    bool _destroyAfterPhase = false;
    std::vector<IMiddleware*> _updateList;
    std::vector<IMiddleware*> _removeList;
    std::map<int, std::unique_ptr<MeshBuffer>> _mbMap;
};

}  // namespace middleware
}  // namespace kite
