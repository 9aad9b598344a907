#pragma once

#include "foundation/RefVector.h"

#include <cstddef>
#include <vector>

namespace kite {
namespace renderer {

class Camera;
class Light;
class Model;
class View;

// What the forward renderer draws: the cameras and lights script registers and the
// models the batcher produces each frame (not retained: the batcher owns them).
class Scene final {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void addCamera(Camera* camera);
    // Each remove takes out the first equal entry only.
    void removeCamera(Camera* camera);
    void addLight(Light* light);
    void removeLight(Light* light);
    void addView(View* view);
    void removeView(View* view);

    // Null for an index beyond the list.
    Camera* getCamera(size_t index) const;
    Light* getLight(size_t index) const;
    const Vector<Camera>& getCameras() const { return _cameras; }
    const Vector<Light>& getLights() const { return _lights; }
    size_t getCameraCount() const { return _cameras.size(); }
    size_t getLightCount() const { return _lights.size(); }
    const Vector<View>& getViews() const { return _views; }
    // Ascending priority; cameras of equal priority end in no defined order.
    void sortCameras();

    void setDebugCamera(Camera* camera);
    Camera* getDebugCamera() const { return _debugCamera; }

    // Every listed model becomes visible to every view again.
    void reset();
    void addModel(Model* model) { _models.push_back(model); }
    void removeModels() { _models.clear(); }
    const std::vector<Model*>& getModels() const { return _models; }

private:
    Vector<Camera> _cameras;
    Vector<Light> _lights;
    std::vector<Model*> _models;
    Vector<View> _views;
    Camera* _debugCamera = nullptr;
};

}  // namespace renderer
}  // namespace kite
